#include "index/scan_log.h"

#include <string_view>

#include "logs/log_source.h"
#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/file.h"

uint64_t article_count = 0;

namespace {

// "ログファイルを解析中です....\n"
constexpr std::string_view kScanning =
    "\x83\x8D\x83O\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x89\xF0\x90\xCD\x92\x86\x82\xC5\x82\xB7....\n";
// "Netnewsのアーティクルがありません。\n"
constexpr std::string_view kNoArticle =
    "Netnews\x82\xCC\x83" "A\x81[\x83" "e\x83" "B\x83N\x83\x8B\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\n";

}  // namespace

ScannedArticles scan_log(LogSource& source, const ScanPlan& plan) {
  // Created now, and filled by the grouping pass: where it fails, the records go
  // in here as they stand.
  File index;
  if (!index.open(kArticleIndexFile, "wb")) fatal_end(kIndexNotCreated);
  index.close();
  console_write(kScanning);

  ScanResult scan;
  {
    // A file-size limit met by the wide layout's entries must fail the write,
    // not kill the program.
    FileLimitScope limit_fails_writes;
    try {
      scan = scan_chunks(source, plan);
    } catch (const LogCopyFailed& failed) {
      // Nothing is left of a log that could not be read.
      remove_file(kScratchIndexFile);
      remove_file(kArticleIndexFile);
      failed.end();
    }
  }
  if (scan.scratch_not_created) fatal_end(kScratchNotCreated);
  if (scan.scratch_not_written) end_with_index_not_written();
  index_layout = scan.articles.wide ? IndexLayout::wide : IndexLayout::standard;
  article_count = scan.articles.count;
  if (scan.articles.count == 0) fatal_end(kNoArticle);
  return std::move(scan.articles);
}
