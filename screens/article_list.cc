#include "screens/article_list.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "index/article_record.h"
#include "index/index_files.h"
#include "logs/log_source.h"
#include "platform/fatal.h"
#include "platform/file.h"
#include "screens/fixed_records.h"
#include "screens/pager.h"
#include "terminal/terminal.h"

ListCursor article_cursor;

namespace {

// "ログファイルがオープン出来ません\n"
constexpr std::string_view kLogNotOpened =
    "\x83\x8D\x83O\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x83I\x81[\x83v\x83\x93\x8Fo\x97\x88\x82\xDC\x82\xB9\x82\xF1\n";

}  // namespace

std::string article_line(const unsigned char* bytes) {
  ArticleRecord article = decode_article(bytes);
  char lines[16];
  std::snprintf(lines, sizeof lines, "<%5.5d> ", article.lines);
  return lines + fixed_width(article.from, 15) + "  " + fixed_width(article.subject, 55);
}

int article_list(const LogSource& source, const GroupRecord& chosen) {
  const GroupRecord group = chosen;
  File index;
  if (!index.open(kArticleIndexFile, "rb")) fatal_end(kIndexNotOpened);
  File log;
  if (!source.open(log)) fatal_end(kLogNotOpened);
  auto article_at = [&](uint64_t i) { return read_fixed_record<ArticleRecord::kSize>(index, group.first, i); };
  PagedList list;
  list.count = std::max<uint64_t>(group.count, 1);
  list.title = "  " + fixed_width(group.name, 78);
  list.line = [&](uint64_t i) -> std::optional<std::string> {
    const std::optional<ArticleBytes> bytes = article_at(i);
    if (!bytes) return std::nullopt;
    return article_line(bytes->data());
  };
  list.choose = [&](uint64_t i) {
    if (const std::optional<ArticleBytes> bytes = article_at(i)) show_article(decode_article(bytes->data()), log);
  };
  run_paged_list(list, article_cursor);
  index.close();
  log.close();
  return 0;
}
