// Which index layout the scan takes, at its edges: 65,535 articles and an
// article that begins 2 GiB - 1 into the log fit the standard one, one more of
// either takes the wide one, with every article kept, on one core or many.
// Apart from the scanner's other tests, which the build without SIMD kernels
// runs again: the edges are no business of the kernels.
#include "index/scan_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/index_files.h"
#include "index/wide_layout.h"
#include "logs/log_source.h"
#include "tests/file_bytes.h"
#include "tests/scanned_records.h"
#include "tests/scratch_dir.h"

namespace {

// The standard layout holds 65,535 articles; one more, and every article goes
// into the wide layout's entries, none left out.
TEST(ScanLog, MoreThan65535ArticlesTakeTheWideLayout) {
  ScratchDir dir;
  for (uint64_t articles : {65535u, 65536u, 70000u}) {
    SCOPED_TRACE(articles);
    std::string log;
    for (uint64_t i = 0; i < articles; ++i) log += i % 3 == 0 ? "=== <1> g\n---\nbody\n" : "=== <2> h\n---\n";
    write_bytes("log.txt", log);
    for (ScanPlan plan : {ScanPlan{0, 1}, ScanPlan{4096, 3}}) {
      ScannedArticles scanned = scan_log(LogSource("log.txt"), plan);
      EXPECT_EQ(article_count, articles);
      EXPECT_EQ(scanned.count, articles);
      ASSERT_EQ(scanned.wide != nullptr, articles > 65535);
      EXPECT_EQ(scanned.files.layout, articles > 65535 ? IndexLayout::wide : IndexLayout::standard);
      if (!scanned.wide) continue;
      EXPECT_TRUE(scanned.runs.empty());
      ASSERT_EQ(scanned.wide->counts, (std::vector<uint64_t>{(articles + 2) / 3, articles - (articles + 2) / 3}));
      std::vector<WideEntry> entries = wide_entries(scanned);
      ASSERT_EQ(entries.size(), articles);
      int64_t offset = 0;
      for (uint64_t i = 0; i < articles; ++i) {
        ASSERT_EQ(entries[i].offset, offset) << i;
        ASSERT_EQ(entries[i].lines, i % 3 == 0 ? 3 : 2) << i;
        ASSERT_EQ(scanned.wide->group_of[i], i % 3 == 0 ? 0u : 1u) << i;
        offset += i % 3 == 0 ? 19 : 14;
      }
    }
  }
}

// The standard layout addresses articles that begin up to 2 GiB - 1 into the
// log; one that begins at 2 GiB takes the wide layout, on one core or many,
// every article kept. The log is sparse: its gigabytes take no disk, and read
// as a line of NUL bytes outside any article.
class ScanLogAtTwoGiB : public testing::TestWithParam<int64_t> {};

TEST_P(ScanLogAtTwoGiB, TheLayoutFollowsWhereTheLastArticleBegins) {
  ScratchDir dir;
  const int64_t at = GetParam();
  const std::string head = "=== <1> fj.a\n---\nbody\n=== the rest of the stretch is no article\n";
  write_sparse_bytes("log.txt", head, at, "=== <2> fj.edge\nSubject: s\n---\nbody\n");
  const bool wide = at > INT32_MAX;
  for (ScanPlan plan : {ScanPlan{0, 1}, ScanPlan{0, 4}}) {
    SCOPED_TRACE(plan.threads);
    ScannedArticles scanned = scan_log(LogSource("log.txt"), plan);
    ASSERT_EQ(scanned.count, 2u);
    ASSERT_EQ(scanned.wide != nullptr, wide);
    if (wide) {
      std::vector<WideEntry> entries = wide_entries(scanned);
      ASSERT_EQ(entries.size(), 2u);
      EXPECT_EQ(entries[0].offset, 0);
      EXPECT_EQ(entries[1].offset, at);
      EXPECT_EQ(entries[1].lines, 4);
      EXPECT_EQ(scanned.wide->group_of, (std::vector<uint32_t>{0, 1}));
    } else {
      std::vector<ArticleRecord> r = decode_records(scanned);
      ASSERT_EQ(r.size(), 2u);
      EXPECT_EQ(r[1].offset, at);
      EXPECT_EQ(r[1].subject, "s");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, ScanLogAtTwoGiB, testing::Values(int64_t{INT32_MAX}, int64_t{INT32_MAX} + 1));

}  // namespace
