#include "index/scan_log.h"

#include <string_view>

#include "logs/log_source.h"
#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/file.h"

uint16_t article_count = 0;
bool log_partly_indexed = false;

namespace {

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

}  // namespace

ScannedArticles scan_log(LogSource& source, const ScanPlan& plan) {
  // Created now, and filled by the grouping pass: where it fails, the records go
  // in here as they stand.
  File index;
  if (!index.open(kArticleIndexFile, "wb")) fatal_end(kIndexNotCreated);
  index.close();
  console_write(kScanning);

  ScanResult scan;
  try {
    scan = scan_chunks(source, plan);
  } catch (const LogCopyFailed& failed) {
    // Nothing is left of a log that could not be read.
    remove_file(kArticleIndexFile);
    failed.end();
  }
  if (source.cut() || scan.partly) log_partly_indexed = true;
  if (log_partly_indexed) console_write(kRestNotIndexed);
  article_count = static_cast<uint16_t>(scan.articles.count);
  if (scan.articles.count == 0) fatal_end(kNoArticle);
  return std::move(scan.articles);
}
