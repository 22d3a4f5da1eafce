// The ways indexing ends the program: each message exactly, status 1, and which
// index files are left in the current directory for the next run to replace.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/sjis_text.h"
#include "tests/terminal.h"

namespace {

namespace fs = std::filesystem;

const std::string kBanner = "PELICOM Netnews LOG-Viewer 'ZEB' Version0.01\n";
const std::string kScanning = sjis("ログファイルを解析中です....\n");
const std::string kArticle = "=== <1> fj.test\r\nSubject: s\r\n---\r\nbody\r\n";

struct Leftovers {
  bool articles, groups, scratch;
  bool operator==(const Leftovers&) const = default;
};

void PrintTo(const Leftovers& l, std::ostream* os) {
  *os << "zeb_temp.idx " << l.articles << ", ng_list.idx " << l.groups << ", temp.idx " << l.scratch;
}

Leftovers leftovers() {
  auto file = [](const char* name) { return fs::is_regular_file(name); };
  return {file("zeb_temp.idx"), file("ng_list.idx"), file("temp.idx")};
}

// Each end in a directory of its own: what is there first, the arguments, what
// zeb writes after its banner (UTF-8 here, Shift-JIS on the console), and the
// index files it leaves, with the sizes that show how far it got.
TEST(FatalEnds, EachMessageExactlyAndTheIndexFilesLeft) {
  struct Case {
    const char* what;
    std::vector<const char*> directories;  // made where an index file would go
    std::string log;                       // a.log, when not empty
    std::vector<std::string> args;
    std::string said;
    Leftovers left;
    std::vector<std::pair<const char*, uintmax_t>> sizes;
  };
  const Case cases[] = {
      {"no log named", {}, "", {}, "ログファイルがみつかりません\n", {false, false, false}, {}},
      {"a log that is not there", {}, "", {"missing.log", "other.log"}, "ログファイルがみつかりません\n",
       {false, false, false}, {}},
      {"no article", {}, "no article here\r\n=== <1> inbox, mail\r\n---\r\n", {"a.log"},
       "ログファイルを解析中です....\nNetnewsのアーティクルがありません。\n", {true, false, false},
       {{"zeb_temp.idx", 0}}},
      // Before the scanning notice.
      {"no article index", {"zeb_temp.idx"}, kArticle, {"a.log"}, "indexファイルがオープンできません\n",
       {false, false, false}, {}},
      {"no group list", {"ng_list.idx"}, kArticle, {"a.log"},
       "ログファイルを解析中です....\nテンポラリーファイルがオープンできません\n", {true, false, false},
       {{"zeb_temp.idx", 394}}},
      // No long-vowel mark in this one.
      {"no scratch file", {"temp.idx"}, kArticle, {"a.log"},
       "ログファイルを解析中です....\nテンポラリファイルがオープンできません\n", {true, true, false},
       {{"ng_list.idx", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    for (const char* d : c.directories) fs::create_directory(d);
    if (!c.log.empty()) write_bytes(dir / "a.log", c.log);
    ProgramRun run = run_zeb(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, kBanner + sjis(c.said));
    EXPECT_EQ(leftovers(), c.left);
    for (const auto& [name, size] : c.sizes) EXPECT_EQ(fs::file_size(name), size) << name;
  }
}

TEST(FatalEnds, FilesLeftByAnEarlierEndDoNotDisturbTheNextRun) {
  ScratchDir dir;
  write_bytes(dir / "a.log", kArticle + kArticle);
  write_bytes(dir / "zeb_temp.idx", std::string(1000, 'x'));
  write_bytes(dir / "ng_list.idx", std::string(99, 'y'));
  ProgramRun run = run_zeb({"a.log"}, "q");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.substr(0, kBanner.size() + kScanning.size()), kBanner + kScanning);
  EXPECT_EQ(leftovers(), (Leftovers{false, false, false}));
}

// A log of more than 65,535 articles is indexed whole, with no notice and no
// key to wait for before the menu.
TEST(FatalEnds, ALogOfMoreThan65535ArticlesIsIndexedWhole) {
  ScratchDir dir;
  std::string log;
  for (int i = 0; i < 65536; ++i) log += "=== <1> g\n---\n";
  write_bytes(dir / "big.log", log);
  install_zeb(dir.path().string(), "");
  Terminal t;
  t.start("exec ./zeb big.log", {"LC_ALL=C.UTF-8"}, dir.path().string());
  ASSERT_TRUE(t.wait_for_text("<65536>")) << t.screen();
  EXPECT_EQ(t.row(2), "    g" + std::string(67, ' ') + " <65536>");
  t.send("q");
  ASSERT_TRUE(t.wait_exit()) << t.screen();
  EXPECT_EQ(t.exit_status(), 0);
  EXPECT_EQ(leftovers(), (Leftovers{false, false, false}));
}

}  // namespace
