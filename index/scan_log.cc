#include "index/scan_log.h"

#include <cstring>
#include <string_view>

#include "index/article_record.h"
#include "index/log_lines.h"
#include "index/log_reader.h"
#include "index/log_source.h"
#include "index/record_bytes.h"
#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/file.h"

uint16_t article_count = 0;
bool log_partly_indexed = false;

namespace {

// "indexファイルがオープンできません\n"
constexpr std::string_view kIndexNotCreated =
    "index\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x83I\x81[\x83v\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";
// "ログファイルを解析中です....\n"
constexpr std::string_view kScanning =
    "\x83\x8D\x83O\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x89\xF0\x90\xCD\x92\x86\x82\xC5\x82\xB7....\n";
// "Netnewsのアーティクルがありません。\n"
constexpr std::string_view kNoArticle =
    "Netnews\x82\xCC\x83" "A\x81[\x83" "e\x83" "B\x83N\x83\x8B\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\n";
// "ログが大きすぎるため、これより後のアーティクルは索引にしていません。\n"
constexpr std::string_view kRestNotIndexed =
    "\x83\x8D\x83O\x82\xAA\x91\xE5\x82\xAB\x82\xB7\x82\xAC\x82\xE9\x82\xBD\x82\xDF\x81" "A\x82\xB1"
    "\x82\xEA\x82\xE6\x82\xE8\x8C\xE3\x82\xCC\x83" "A\x81[\x83" "e\x83" "B\x83N\x83\x8B\x82\xCD\x8D"
    "\xF5\x88\xF8\x82\xC9\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "B\n";

// The record's seq and the article count are 16-bit, its offset 32-bit signed:
// past these the index would point at the wrong records.
constexpr uint32_t kMaxArticles = 65535;
constexpr int64_t kMaxOffset = INT32_MAX;
constexpr int kMaxLines = 32767;

}  // namespace

void scan_log(const std::string& log_path, bool log_cut) {
  File log;
  if (!log.open(log_path, "r")) fatal_end(kLogNotFound);
  File index;
  if (!index.open(kArticleIndexFile, "wb")) fatal_end(kIndexNotCreated);
  console_write(kScanning);

  LogReader reader(log);
  uint32_t recorded = 0;
  std::string_view line;
  for (;;) {
    int64_t start = reader.tell();
    if (!reader.next_line(line)) break;
    if (!is_separator(line)) continue;

    ArticleBytes record{};
    Separator separator = parse_separator(line);
    put_u16(&record[ArticleRecord::kLiveAt], 1);
    put_u16(&record[ArticleRecord::kSeqAt], static_cast<uint16_t>(recorded));
    put_u16(&record[ArticleRecord::kNumberAt], static_cast<uint16_t>(separator.number));
    put_text(&record[ArticleRecord::kGroupAt], ArticleRecord::kGroupSize, separator.group);

    int lines = 1;
    bool cancelled = false;
    bool taken[4] = {};  // a header met again replaces the text of the one before
    while (reader.next_line(line)) {
      ++lines;
      if (is_cancel_marker(line)) {
        cancelled = true;
        break;
      }
      if (ends_header(line)) break;
      std::string_view text;
      size_t at = 0, size = 0;
      Header header = header_field(line, text);
      switch (header) {
        case Header::subject: at = ArticleRecord::kSubjectAt; size = ArticleRecord::kSubjectSize; break;
        case Header::message_id: at = ArticleRecord::kMessageIdAt; size = ArticleRecord::kMessageIdSize; break;
        case Header::from:
          at = ArticleRecord::kFromAt;
          size = ArticleRecord::kFromSize;
          if (taken[static_cast<int>(header)]) {
            std::memset(&record[ArticleRecord::kAddressAt], 0, ArticleRecord::kAddressSize);
          }
          put_text(&record[ArticleRecord::kAddressAt], ArticleRecord::kAddressSize, take_address(text));
          break;
        case Header::none: break;
      }
      if (size != 0) {
        if (taken[static_cast<int>(header)]) std::memset(&record[at], 0, size);
        taken[static_cast<int>(header)] = true;
        put_text(&record[at], size, text);
      }
    }
    if (cancelled) continue;

    lines += reader.count_body();
    if (recorded == kMaxArticles || start > kMaxOffset) {
      log_partly_indexed = true;
      break;
    }
    put_u32(&record[ArticleRecord::kOffsetAt], static_cast<uint32_t>(start));
    put_u16(&record[ArticleRecord::kLinesAt], static_cast<uint16_t>(lines > kMaxLines ? kMaxLines : lines));
    index.write(record.data(), record.size());
    ++recorded;
    console_check_signals();
  }
  log.close();
  if (log_cut) log_partly_indexed = true;
  if (log_partly_indexed) console_write(kRestNotIndexed);
  // Records that never reached the disk (a full disk, a file size limit) would
  // leave the lists short of articles, or reading what is not there.
  if (!index.close()) fatal_end(kIndexNotCreated);
  article_count = static_cast<uint16_t>(recorded);
  if (recorded == 0) fatal_end(kNoArticle);
}
