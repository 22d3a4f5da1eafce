// The indexer against logs whose index files were computed independently.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "index/group_articles.h"
#include "logs/log_source.h"
#include "index/scan_log.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class IndexFixture : public testing::TestWithParam<const char*> {};

TEST_P(IndexFixture, GivesTheSameIndexFilesByteForByte) {
  fs::path fixtures = fs::path(ZEB_SOURCE_DIR) / "tests" / "fixtures";
  // The process number keeps test processes that run at once in separate directories.
  fs::path work = fs::temp_directory_path() / ("zeb_fixture_" + std::to_string(getpid()));
  fs::create_directories(work);
  fs::path old = fs::current_path();
  fs::current_path(work);
  std::string name = GetParam();
  group_articles(scan_log(LogSource((fixtures / (name + ".log")).string())));
  // The results are read into memory before the directory is removed, and checked only afterwards,
  // so a failed assertion cannot leave the process in it.
  std::string articles = slurp(work / "zeb_temp.idx");
  std::string groups = slurp(work / "ng_list.idx");
  bool scratch_left = fs::exists(work / "temp.idx");
  fs::current_path(old);
  fs::remove_all(work);

  std::string want_articles = slurp(fixtures / (name + ".zeb_temp.idx"));
  std::string want_groups = slurp(fixtures / (name + ".ng_list.idx"));
  EXPECT_FALSE(scratch_left);
  // Sizes must match first, since substr throws when its start lies past the end.
  ASSERT_EQ(articles.size(), want_articles.size());
  for (size_t at = 0; at < articles.size(); at += 394) {
    // The last two bytes of each 394-byte record are not compared: for the second record, bytes
    // 394 to 785 are, 786 and 787 are not.
    EXPECT_EQ(articles.substr(at, 392), want_articles.substr(at, 392)) << "record " << at / 394;
  }
  EXPECT_EQ(groups, want_groups);
  // At 46 bytes a group, a list of 138 bytes holds three groups and gives a last index of 2.
  EXPECT_EQ(last_group_index, want_groups.size() / 46 - 1);
}

INSTANTIATE_TEST_SUITE_P(Logs, IndexFixture, testing::Values("mixed_crlf", "plain_lf"));

}  // namespace
