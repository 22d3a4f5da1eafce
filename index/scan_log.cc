#include "index/scan_log.h"

#include <string_view>
#include <utility>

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
  // Made now, and filled by the grouping pass: where it fails, the records go
  // in here as they stand.
  IndexFiles files;
  if (!files.articles.create_own(kArticleIndexFile, "w+b")) fatal_end(kIndexNotCreated);
  console_write(kScanning);

  ScanResult scan;
  {
    // A file-size limit met by the wide layout's entries must fail the write,
    // not kill the program.
    FileLimitScope limit_fails_writes;
    try {
      scan = scan_chunks(source, plan, files.scratch);
    } catch (const LogCopyFailed& failed) {
      // Nothing is left of a log that could not be read.
      remove_index_files(files);
      failed.end();
    } catch (...) {
      // A signal ends the program as a normal end would, without the files.
      remove_index_files(files);
      throw;
    }
  }
  if (scan.scratch_not_created) fatal_end(kScratchNotCreated);
  if (scan.scratch_not_written) end_with_index_not_written(files);
  files.layout = scan.articles.wide ? IndexLayout::wide : IndexLayout::standard;
  article_count = scan.articles.count;
  if (scan.articles.count == 0) fatal_end(kNoArticle);
  scan.articles.files = std::move(files);
  return std::move(scan.articles);
}
