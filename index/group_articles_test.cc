#include "index/group_articles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "index/article_record.h"
#include "index/group_record.h"
#include "index/scan_log.h"
#include "platform/console.h"
#include "tests/scanned_records.h"
#include "tests/scratch_dir.h"
#include "tests/sjis_text.h"

namespace {

namespace fs = std::filesystem;

// Records as the scanner would make them, one per group name, and the empty
// article index file it leaves for the grouping pass.
ScannedArticles scanned(const std::vector<std::string>& groups) {
  ScannedArticles articles;
  articles.arena = std::make_unique<RecordArena>(groups.size());
  ArenaCursor room(*articles.arena);
  for (size_t i = 0; i < groups.size(); ++i) {
    ArticleRecord r;
    r.live = 1;
    r.seq = static_cast<uint16_t>(i);
    r.number = static_cast<int16_t>(100 + i);
    r.group = groups[i];
    r.subject = "article " + std::to_string(i);
    r.offset = static_cast<int32_t>(1000 * i);
    r.lines = 5;
    ArticleBytes& record = room.next();
    record = encode(r);
    // Runs of unequal length, as the scanner's threads leave them.
    if (articles.runs.empty() || articles.runs.back().size() == 1 + articles.runs.size() % 7) {
      articles.runs.emplace_back(&record, 1);
    } else {
      add_to_runs(articles.runs, record);
    }
  }
  articles.count = static_cast<uint32_t>(groups.size());
  EXPECT_TRUE(articles.files.articles.create_own("zeb_temp.idx", "w+b"));
  article_count = static_cast<uint16_t>(groups.size());
  return articles;
}

std::vector<ArticleRecord> regrouped() {
  std::string bytes = read_bytes("zeb_temp.idx");
  std::vector<ArticleRecord> out;
  for (size_t at = 0; at < bytes.size(); at += ArticleRecord::kSize) {
    out.push_back(decode_article(reinterpret_cast<const unsigned char*>(bytes.data() + at)));
  }
  return out;
}

struct Group {
  std::string name;
  uint64_t count;
  int64_t first;
  bool operator==(const Group&) const = default;
};

void PrintTo(const Group& g, std::ostream* os) { *os << "(" << g.name << ", " << g.count << ", " << g.first << ")"; }

std::vector<Group> groups() {
  std::string bytes = read_bytes("ng_list.idx");
  std::vector<Group> out;
  for (size_t at = 0; at < bytes.size(); at += GroupRecord::kSize) {
    GroupRecord g = decode_group(reinterpret_cast<const unsigned char*>(bytes.data() + at));
    out.push_back({g.name, g.count, g.first});
  }
  return out;
}

TEST(GroupArticles, GathersEachGroupInTheOrderOfItsFirstArticle) {
  ScratchDir dir;
  ScannedArticles articles = scanned({"A", "B", "A", "C", "B"});
  std::string before = record_bytes(articles);
  group_articles(articles);
  EXPECT_EQ(groups(), (std::vector<Group>{{"A", 2, 0}, {"B", 2, 788}, {"C", 1, 1576}}));
  EXPECT_EQ(last_group_index, 2);
  std::vector<uint16_t> seqs;
  for (const ArticleRecord& r : regrouped()) seqs.push_back(r.seq);
  EXPECT_EQ(seqs, (std::vector<uint16_t>{0, 2, 1, 4, 3}));
  // The records themselves are unchanged, live mark included.
  std::string after = read_bytes("zeb_temp.idx");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(394, 394), before.substr(2 * 394, 394));
  EXPECT_FALSE(fs::exists("temp.idx"));
}

TEST(GroupArticles, NamesCompareByteForByte) {
  ScratchDir dir;
  group_articles(scanned({"fj.rec", "FJ.REC", "fj.rec.rail", "", "fj.rec", "", "fj.re"}));
  EXPECT_EQ(groups(), (std::vector<Group>{{"fj.rec", 2, 0},
                                          {"FJ.REC", 1, 788},
                                          {"fj.rec.rail", 1, 1182},
                                          {"", 2, 1576},
                                          {"fj.re", 1, 2364}}));
  EXPECT_EQ(last_group_index, 4);
}

TEST(GroupArticles, OneGroupKeepsTheFileAsItWas) {
  ScratchDir dir;
  ScannedArticles articles = scanned(std::vector<std::string>(30, "fj.only"));
  group_articles(articles);
  EXPECT_EQ(read_bytes("zeb_temp.idx"), record_bytes(articles));
  EXPECT_EQ(groups(), (std::vector<Group>{{"fj.only", 30, 0}}));
  EXPECT_EQ(last_group_index, 0);
}

TEST(GroupArticles, ManyInterleavedGroups) {
  // Many groups and a big one beside them; enough records that the pass shares
  // them out where it can, with groups that first appear late, in an order of
  // their own, and groups of the first records that come back late.
  ScratchDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 40000; ++i) {
    if (i % 3 == 0) {
      names.push_back("big");
    } else if (i >= 30000 && i % 3 == 1) {
      names.push_back("late" + std::to_string((39999 - i) % 700));
    } else {
      names.push_back("g" + std::to_string(i % 12000));
    }
  }
  group_articles(scanned(names));
  std::vector<Group> list = groups();
  ASSERT_EQ(list.size(), std::set<std::string>(names.begin(), names.end()).size());
  EXPECT_EQ(list[0], (Group{"big", 13334, 0}));
  std::vector<ArticleRecord> r = regrouped();
  ASSERT_EQ(r.size(), names.size());
  size_t at = 0;
  int64_t previous_first = -1;
  for (const Group& g : list) {
    ASSERT_EQ(g.first, static_cast<int64_t>(at * 394)) << g.name;
    ASSERT_GT(static_cast<int64_t>(r[at].seq), previous_first) << g.name << " out of the order of first articles";
    previous_first = static_cast<int64_t>(r[at].seq);
    for (uint64_t k = 0; k < g.count; ++k, ++at) {
      ASSERT_EQ(r[at].group, g.name);
      if (k > 0) {
        ASSERT_LT(r[at - 1].seq, r[at].seq);  // log order within the group
      }
    }
  }
}

TEST(GroupArticles, CountsOfMoreThan32767AreUnsigned) {
  ScratchDir dir;
  group_articles(scanned(std::vector<std::string>(40000, "huge")));
  EXPECT_EQ(groups(), (std::vector<Group>{{"huge", 40000, 0}}));
}

// What a directory others write may hold at the pass's names by the time it
// runs: links to the user's files, a link that leads nowhere, a FIFO, and the
// scanner's own file put aside for a link. The pass writes its own files in
// their places, never through what stood there.
TEST(GroupArticles, WhatStandsAtItsNamesIsNeverWrittenThrough) {
  ScratchDir dir;
  write_bytes("mine.txt", "the user's text\n");
  write_bytes("other.txt", "more of it\n");
  ScannedArticles articles = scanned({"A", "B", "A"});
  fs::remove("zeb_temp.idx");
  fs::create_symlink("other.txt", "zeb_temp.idx");
  fs::create_symlink("mine.txt", "ng_list.idx");
  fs::create_symlink("nowhere.txt", "temp.idx");
  IndexFiles files = group_articles(articles);
  EXPECT_EQ(read_bytes("mine.txt"), "the user's text\n");
  EXPECT_EQ(read_bytes("other.txt"), "more of it\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status("nowhere.txt")));
  EXPECT_EQ(groups(), (std::vector<Group>{{"A", 2, 0}, {"B", 1, 788}}));
  EXPECT_EQ(regrouped().size(), 3u);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("zeb_temp.idx")));
  EXPECT_FALSE(fs::exists(fs::symlink_status("temp.idx")));
  // What the screens read is what the pass wrote, whatever the names lead to now.
  fs::remove("zeb_temp.idx");
  fs::remove("ng_list.idx");
  std::array<unsigned char, GroupRecord::kSize> list;
  ASSERT_EQ(files.groups.read_raw_at(GroupRecord::kSize, list.data(), list.size()), list.size());
  EXPECT_EQ(decode_group(list.data()).name, "B");
  std::array<unsigned char, ArticleRecord::kSize> record;
  ASSERT_EQ(files.articles.read_raw_at(ArticleRecord::kSize, record.data(), record.size()), record.size());
  EXPECT_EQ(decode_article(record.data()).seq, 2);
}

// Runs the pass in a child process with the console going to a file, and gives
// what the console showed. `file_limit`: the most bytes a file may take, as a
// disk that fills there would; -1 for no limit.
std::string failing_pass_output(ScannedArticles& articles, long file_limit = -1) {
  EXPECT_EXIT(
      {
        int fd = ::open("console.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        setenv("LC_ALL", "C", 1);  // the messages' own bytes, unconverted
        console_init(-1, fd);
        if (file_limit >= 0) {
          rlimit limit;
          limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(file_limit);
          setrlimit(RLIMIT_FSIZE, &limit);
        }
        group_articles(articles);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "");
  return read_bytes("console.out");
}

// Wherever the pass fails, the scanner's records are left in the article index
// file, in log order, for the user to see.
TEST(GroupArticlesDeathTest, EachFileThatCannotBeOpenedEndsTheProgram) {
  struct Case {
    const char* blocked;  // a directory where the pass needs a file
    std::string said;
    bool group_list_left;
  };
  const Case cases[] = {
      {"ng_list.idx", "テンポラリーファイルがオープンできません\n", false},
      // No long-vowel mark in this one.
      {"temp.idx", "テンポラリファイルがオープンできません\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    ScratchDir dir;
    ScannedArticles articles = scanned({"A", "B", "A"});
    const std::string index = record_bytes(articles);
    fs::create_directory(c.blocked);
    EXPECT_EQ(failing_pass_output(articles), sjis(c.said));
    EXPECT_EQ(read_bytes("zeb_temp.idx"), index);
    EXPECT_EQ(fs::is_regular_file("ng_list.idx"), c.group_list_left);
    if (c.group_list_left) {
      EXPECT_EQ(fs::file_size("ng_list.idx"), 0u);
    }
    EXPECT_FALSE(fs::is_regular_file("temp.idx"));
  }
}

// A disk that fills under the regrouped index, which goes out through staging
// buffers: the message names the directory, and no index file is left to keep
// the disk full. (The group list, smaller than the index in this layout, fills
// a disk only in the wide one: tests/input_faults_test.cc.)
TEST(GroupArticlesDeathTest, AFullDiskLeavesNoIndexFile) {
  ScratchDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 20000; ++i) names.push_back("g" + std::to_string(i % 70));
  ScannedArticles articles = scanned(names);
  EXPECT_EQ(failing_pass_output(articles, 1'000'000), sjis("インデックスファイルを ") + fs::current_path().string() +
                                                          sjis(" に書き込めません。空き容量を確かめてください。\n"));
  for (const char* name : {"zeb_temp.idx", "ng_list.idx", "temp.idx"}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(name))) << name;
  }
}

}  // namespace
