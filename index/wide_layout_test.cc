#include "index/wide_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/group_articles.h"
#include "index/index_files.h"
#include "index/index_reader.h"
#include "index/scan_log.h"
#include "logs/log_source.h"
#include "platform/file.h"
#include "tests/file_bytes.h"
#include "tests/scanned_records.h"
#include "tests/scratch_dir.h"

namespace {

// Past 65,535 articles the index takes the wide layout, and every article of
// every group reads back through it with what the standard layout would hold:
// its number, group and texts from the log, its place and its count. Groups in
// the order of their first article, records in log order within each, also
// where the scan's chunks and threads cut the log.
TEST(WideLayout, EveryArticleReadsBackAsTheStandardRecordWould) {
  ScratchDir dir;
  const char* groups[] = {"A", "B", "A", "C", "B"};
  struct Want {
    std::string group;
    ArticleRecord record;
  };
  std::vector<Want> want;
  std::string log = "lines before the first article\n";
  for (int i = 0; i < 70000; ++i) {
    std::string group = i == 69999 ? "last" : groups[i % 5];
    std::string number = std::to_string(i % 40000);
    std::string from = "n" + std::to_string(i) + "@example.jp (N)";
    ArticleRecord r;
    r.number = static_cast<int16_t>(i % 40000);
    r.group = group;
    r.from = from;
    r.address = "n" + std::to_string(i) + "@example.jp";
    r.subject = "article " + std::to_string(i);
    r.offset = static_cast<int64_t>(log.size());
    r.lines = 5 + i % 3;  // the separator, two headers, "---" and the body
    log += "=== <" + number + "> " + group + ", 95/01/02\r\nFrom:    " + from + "\r\nSubject: " + r.subject +
           "\r\n---\r\n";
    for (int k = 0; k < i % 3 + 1; ++k) log += "body\r\n";
    want.push_back({group, r});
  }
  write_bytes("log.txt", log);
  for (ScanPlan plan : {ScanPlan{0, 1}, ScanPlan{50000, 4}}) {
    SCOPED_TRACE(plan.chunk_bytes);
    const IndexFiles files = group_articles(scan_log(LogSource("log.txt"), plan));
    ASSERT_EQ(files.layout, IndexLayout::wide);
    ASSERT_EQ(last_group_index, 3u);
    EXPECT_EQ(read_bytes("temp.idx"), "");  // the scratch file took the index's name
    File list, index, text;
    ASSERT_TRUE(list.open(kGroupListFile, "rb"));
    ASSERT_TRUE(index.open(kArticleIndexFile, "rb"));
    ASSERT_TRUE(text.open("log.txt", "r"));
    const std::vector<std::pair<std::string, uint64_t>> counts = {{"A", 28000}, {"B", 27999}, {"C", 14000}, {"last", 1}};
    std::vector<size_t> seen;
    for (uint64_t g = 0; g < counts.size(); ++g) {
      std::optional<GroupRecord> group = read_group(list, IndexLayout::wide, g);
      ASSERT_TRUE(group);
      EXPECT_EQ(group->name, counts[g].first);
      ASSERT_EQ(group->count, counts[g].second);
      uint64_t previous = 0;
      for (uint64_t i = 0; i < group->count; ++i) {
        std::optional<ArticleRecord> got = read_group_article(index, IndexLayout::wide, text, *group, i);
        ASSERT_TRUE(got);
        ASSERT_LT(got->seq, want.size());
        if (i > 0) {
          ASSERT_GT(got->seq, previous) << "log order within the group";
        }
        previous = got->seq;
        const ArticleRecord& r = want[got->seq].record;
        ASSERT_EQ(got->group, group->name);
        ASSERT_EQ(got->number, r.number);
        ASSERT_EQ(got->from, r.from);
        ASSERT_EQ(got->address, r.address);
        ASSERT_EQ(got->subject, r.subject);
        ASSERT_EQ(got->offset, r.offset);
        ASSERT_EQ(got->lines, r.lines);
        seen.push_back(got->seq);
      }
    }
    EXPECT_FALSE(read_group(list, IndexLayout::wide, counts.size()));
    ASSERT_EQ(seen.size(), want.size());
  }
}

TEST(WideLayout, RecordsHoldWhatTheirFieldsCannotInTheStandardOne) {
  GroupRecord group;
  group.name = "fj.big";
  group.count = 5'000'000;
  group.first = int64_t{3} << 32;
  WideGroupBytes bytes = encode_wide(group);
  GroupRecord back = decode_wide_group(bytes.data());
  EXPECT_EQ(back.name, group.name);
  EXPECT_EQ(back.count, group.count);
  EXPECT_EQ(back.first, group.first);
  WideEntry entry{int64_t{9} << 30, 40000};
  WideEntry again = decode_entry(encode(entry).data());
  EXPECT_EQ(again.offset, entry.offset);
  EXPECT_EQ(again.lines, entry.lines);
}

}  // namespace
