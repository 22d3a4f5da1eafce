// Keys and signals at every moment of a run, as a user meets them: while a log of
// one enormous line is scanned, while the log is still awaited, and in windows of
// every height.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/terminal.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kUtf8 = {"LC_ALL=C.UTF-8"};

bool any_index_file(const fs::path& dir) {
  for (const char* name : {"zeb_temp.idx", "ng_list.idx", "temp.idx"}) {
    if (fs::exists(dir / name)) return true;
  }
  return false;
}

// `head`, then one line of `megabytes` MiB: written a mebibyte at a time, as
// fast as the disk takes it.
void write_long_line_log(const fs::path& path, const std::string& head, int megabytes) {
  std::ofstream out(path, std::ios::binary);
  out << head;
  const std::string mebibyte(1 << 20, 'a');
  for (int i = 0; i < megabytes; ++i) out.write(mebibyte.data(), static_cast<std::streamsize>(mebibyte.size()));
  out << "\n";
}

// Scanning either log takes seconds (tens of them in the sanitizer build), on
// one CPU or on all; Ctrl-C ends zeb long before.
TEST(KeysAndSignals, CtrlCEndsTheScanOfALineOfHundredsOfMegabytesAtOnce) {
  ScratchDir dir;
  install_zeb(dir.path(), "");
  write_long_line_log(dir / "body.log", "=== <1> fj.test\nSubject: s\n---\n", 128);
  write_long_line_log(dir / "line.log", "", 256);
  struct Case {
    const char* log;
    const char* runner;
  } cases[] = {
      {"body.log", ""},
      {"body.log", "taskset -c 0 "},
      {"line.log", ""},
      {"line.log", "taskset -c 0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.runner) + c.log);
    Terminal t;
    t.start(std::string("exec ") + c.runner + "./zeb " + c.log, kUtf8, dir.path());
    ASSERT_TRUE(t.wait_for_text("ログファイルを解析中です")) << t.screen();
    t.wait_quiet(200);  // well into the line
    t.send("\x03");
    const auto sent = Clock::now();
    ASSERT_TRUE(t.wait_exit(10000)) << t.screen();
    EXPECT_LT(Clock::now() - sent, std::chrono::milliseconds(1500));
    EXPECT_EQ(t.exit_status(), 128 + SIGINT);
    EXPECT_TRUE(t.termios_restored()) << t.termios_difference();
    EXPECT_FALSE(any_index_file(dir.path()));
  }
}

}  // namespace
