// The ways indexing ends the program: each message exactly, status 1, and which
// index files are left in the current directory for the next run to replace.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/terminal.h"

namespace {

namespace fs = std::filesystem;

const std::string kBanner = "PELICOM Netnews LOG-Viewer 'ZEB' Version0.01\n";
// "ログファイルを解析中です...."
const std::string kScanning =
    "\x83\x8D\x83O\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x89\xF0\x90\xCD\x92\x86\x82\xC5\x82\xB7....\n";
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

TEST(FatalEnds, NoLogOrNoArticle) {
  ScratchDir dir;
  // "ログファイルがみつかりません"
  const std::string not_found =
      "\x83\x8D\x83O\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x82\xDD\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";
  ProgramRun run = run_zeb({});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, kBanner + not_found);
  EXPECT_EQ(leftovers(), (Leftovers{false, false, false}));

  run = run_zeb({"missing.log", "other.log"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, kBanner + not_found);

  write_bytes(dir / "empty.log", "no article here\r\n=== <1> inbox, mail\r\n---\r\n");
  run = run_zeb({"empty.log"});
  EXPECT_EQ(run.status, 1);
  // "Netnewsのアーティクルがありません。"
  EXPECT_EQ(run.output, kBanner + kScanning +
                            "Netnews\x82\xCC\x83" "A\x81[\x83" "e\x83" "B\x83N\x83\x8B\x82\xAA\x82\xA0\x82\xE8"
                            "\x82\xDC\x82\xB9\x82\xF1\x81" "B\n");
  EXPECT_EQ(leftovers(), (Leftovers{true, false, false}));
  EXPECT_EQ(fs::file_size("zeb_temp.idx"), 0u);
}

TEST(FatalEnds, IndexFilesThatCannotBeMade) {
  ScratchDir dir;
  write_bytes(dir / "a.log", kArticle);
  fs::create_directory("zeb_temp.idx");
  ProgramRun run = run_zeb({"a.log"});
  EXPECT_EQ(run.status, 1);
  // "indexファイルがオープンできません": before the scanning notice
  EXPECT_EQ(run.output, kBanner + "index\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x83I\x81[\x83v\x83\x93\x82\xC5\x82\xAB"
                                  "\x82\xDC\x82\xB9\x82\xF1\n");
  fs::remove("zeb_temp.idx");

  fs::create_directory("ng_list.idx");
  run = run_zeb({"a.log"});
  EXPECT_EQ(run.status, 1);
  // "テンポラリーファイルがオープンできません"
  EXPECT_EQ(run.output, kBanner + kScanning +
                            "\x83" "e\x83\x93\x83|\x83\x89\x83\x8A\x81[\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x83I"
                            "\x81[\x83v\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n");
  EXPECT_EQ(leftovers(), (Leftovers{true, false, false}));
  EXPECT_EQ(fs::file_size("zeb_temp.idx"), 394u);
  fs::remove("ng_list.idx");

  fs::create_directory("temp.idx");
  run = run_zeb({"a.log"});
  EXPECT_EQ(run.status, 1);
  // "テンポラリファイルがオープンできません"
  EXPECT_EQ(run.output, kBanner + kScanning +
                            "\x83" "e\x83\x93\x83|\x83\x89\x83\x8A\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x83I"
                            "\x81[\x83v\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n");
  EXPECT_EQ(leftovers(), (Leftovers{true, true, false}));
  EXPECT_EQ(fs::file_size("ng_list.idx"), 0u);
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

// Not an end: the notice that the rest of the log is not indexed stays on the
// screen until a key is pressed, and only then does the menu come.
TEST(FatalEnds, ALogOfMoreThan65535ArticlesSaysTheRestIsNotIndexed) {
  ScratchDir dir;
  std::string log;
  for (int i = 0; i < 65536; ++i) log += "=== <1> g\n---\n";
  write_bytes(dir / "big.log", log);
  install_zeb(dir.path().string(), "");
  Terminal t;
  t.start("exec ./zeb big.log", {"LC_ALL=C.UTF-8"}, dir.path().string());
  ASSERT_TRUE(t.wait_for_text("何かキーを押すとニュースグループの一覧に進みます。")) << t.screen();
  EXPECT_TRUE(t.wait_quiet(300));
  EXPECT_EQ(t.row(1), "PELICOM Netnews LOG-Viewer 'ZEB' Version0.01");
  EXPECT_EQ(t.row(2), "ログファイルを解析中です....");
  EXPECT_EQ(t.row(3), "ログが大きすぎるため、これより後のアーティクルは索引にしていません。");
  EXPECT_EQ(t.row(4), "何かキーを押すとニュースグループの一覧に進みます。");
  t.send("q");  // any key, also one that would leave the menu
  ASSERT_TRUE(t.wait_for_text("<65535>")) << t.screen();
  EXPECT_EQ(t.row(2), "    g" + std::string(67, ' ') + " <65535>");
  t.send("q");
  ASSERT_TRUE(t.wait_exit()) << t.screen();
  EXPECT_EQ(t.exit_status(), 0);
  EXPECT_EQ(leftovers(), (Leftovers{false, false, false}));
}

}  // namespace
