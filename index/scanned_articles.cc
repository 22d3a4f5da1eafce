#include "index/scanned_articles.h"

#include <string_view>

#include "platform/file.h"

// Runs of records go out as they lie in memory.
static_assert(sizeof(ArticleBytes) == ArticleRecord::kSize);

bool write_in_log_order(const ScannedArticles& articles, File& index) {
  std::vector<std::string_view> runs;
  for (const RecordRun& run : articles.runs) {
    runs.emplace_back(reinterpret_cast<const char*>(run.data()), run.size() * ArticleRecord::kSize);
  }
  return index.write_pieces(runs.data(), runs.size());
}
