// zeb --help, -h and --version answer on standard output and touch no file; a
// file of that name is still opened as a log, and every other start is as ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/log_builder.h"
#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/terminal.h"

namespace {

namespace fs = std::filesystem;

const std::string kBanner = "PELICOM Netnews LOG-Viewer 'ZEB' Version0.01\n";
// "ログファイルがみつかりません"
const std::string kLogNotFound =
    "\x83\x8D\x83O\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x82\xDD\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

TEST(Usage, HelpAndVersionAnswerAndTouchNothing) {
  ScratchDir dir;
  fs::create_directory(dir / "bin");
  const std::string zeb = install_zeb((dir / "bin").string(), "");
  fs::create_directory(dir / "work");
  fs::current_path(dir / "work");
  const std::string usage_start = "Usage: zeb LOGFILE\n";
  struct Case {
    std::vector<std::string> args;
    bool help;
  } cases[] = {
      {{"--help"}, true},
      {{"-h"}, true},
      {{"--help", "news.log"}, true},  // the first argument is what counts
      {{"--version"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProgramRun run = run_program(zeb, c.args);
    EXPECT_EQ(run.status, 0);
    if (c.help) {
      EXPECT_EQ(run.output.substr(0, usage_start.size()), usage_start);
      EXPECT_NE(run.output.find("Settings are read from " + (dir / "bin" / "zeb.cfg").string() + ".\n"),
                std::string::npos)
          << run.output;
      // man zeb finds the page only once installed; before that, only its path does.
      EXPECT_NE(run.output.find("man zeb once installed; man -l doc/zeb.1 in the source tree.\n"),
                std::string::npos)
          << run.output;
      EXPECT_TRUE(fs::exists(fs::path(ZEB_SOURCE_DIR) / "doc" / "zeb.1"));
    } else {
      EXPECT_EQ(run.output, kBanner);
    }
    EXPECT_TRUE(fs::is_empty(dir / "work"));
  }
  fs::current_path(dir.path());
}

TEST(Usage, OtherStartsAreAsEver) {
  ScratchDir dir;
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{"news.log", "--help"}},
      {{"--helpx"}},
      {{"-help"}},
      {{"--"}},
      {{"--HELP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProgramRun run = run_zeb(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, kBanner + kLogNotFound);
  }
}

TEST(Usage, AFileOfThatNameIsALog) {
  for (const char* name : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    write_bytes(dir / name, log_text({TestArticle{}}));
    install_zeb(dir.path(), "");
    Terminal t;
    t.start(std::string("exec ./zeb ") + name, {"LC_ALL=C.UTF-8"}, dir.path());
    ASSERT_TRUE(t.wait_for_text("fj.test")) << t.screen();
    t.send("q");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
  }
}

}  // namespace
