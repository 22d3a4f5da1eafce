// Keys and signals at every moment of a run, as a user meets them: while a log of
// one enormous line is scanned, while the log is still awaited, and in windows of
// every height.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fifo_log.h"
#include "tests/index_files.h"
#include "tests/log_builder.h"
#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/terminal.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kUtf8 = {"LC_ALL=C.UTF-8"};

// Three newsgroups of one article each, in menu order.
std::string three_groups_log() {
  std::vector<TestArticle> articles(3);
  for (int i = 0; i < 3; ++i) {
    articles[static_cast<size_t>(i)].group = std::string("fj.") + static_cast<char>('a' + i);
    articles[static_cast<size_t>(i)].subject = "article of " + articles[static_cast<size_t>(i)].group;
    articles[static_cast<size_t>(i)].body = {"body"};
  }
  return log_text(articles);
}

// `head`, then one line of `gigabytes` GiB of NUL bytes: a sparse file, which
// takes no room on the disk and no time to write, and which the scanner reads
// the slow way, a piece at a time, as it reads any line that holds a NUL. The
// head holds a kana, which tells the log's code at once: a log of no byte above
// 0x7F is read through once for its code before the scan.
void write_long_line_log(const fs::path& path, const std::string& head, int gigabytes) {
  {
    std::ofstream out(path, std::ios::binary);
    out << head;
  }
  fs::resize_file(path, head.size() + (uintmax_t{1} << 30) * static_cast<uintmax_t>(gigabytes));
  std::ofstream(path, std::ios::binary | std::ios::app) << "\n";
}

// The first CPU this test may run on: CPU 0 may not be among them.
int first_allowed_cpu() {
  cpu_set_t mine;
  CPU_ZERO(&mine);
  if (sched_getaffinity(0, sizeof mine, &mine) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &mine)) return cpu;
    }
  }
  ADD_FAILURE() << "no CPU in the affinity mask";
  return 0;
}

// Scanning either log takes seconds (tens of them in the sanitizer build), on
// one CPU or on all; Ctrl-C ends zeb long before.
TEST(KeysAndSignals, CtrlCEndsTheScanOfALineOfGigabytesAtOnce) {
  ScratchDir dir;
  install_zeb(dir.path(), "");
  write_long_line_log(dir / "body.log", "=== <1> fj.test\nSubject: \x83\x41\n---\n", 8);
  write_long_line_log(dir / "line.log", "\x83\x41\n", 8);
  const std::string one_cpu = "taskset -c " + std::to_string(first_allowed_cpu()) + " ";
  struct Case {
    const char* log;
    std::string runner;
  } cases[] = {
      {"body.log", ""},
      {"body.log", one_cpu},
      {"line.log", ""},
      {"line.log", one_cpu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runner + c.log);
    Terminal t;
    t.start("exec " + c.runner + "./zeb " + c.log, kUtf8, dir.path());
    ASSERT_TRUE(t.wait_for_text("ログファイルを解析中です")) << t.screen();
    t.wait_quiet(200);  // well into the line
    t.send("\x03");
    const auto sent = Clock::now();
    ASSERT_TRUE(t.wait_exit(10000)) << t.screen();
    // Far less than the scan would take, with room for a slow machine.
    EXPECT_LT(Clock::now() - sent, std::chrono::seconds(4));
    EXPECT_EQ(t.exit_status(), 128 + SIGINT);
    EXPECT_TRUE(t.termios_restored()) << t.termios_difference();
    EXPECT_EQ(index_files_in(dir.path()), "");
  }
}

// Keys typed while zeb still waits for its log arrive unechoed and as the keys
// they are, for the menu: Enter as Enter.
TEST(KeysAndSignals, KeysTypedWhileTheLogIsAwaitedActOnTheMenu) {
  ScratchDir dir;
  Terminal t;
  ASSERT_NO_FATAL_FAILURE(start_on_fifo(t, dir.path()));
  t.send("x\r");  // down to the second newsgroup, and into it
  t.wait_quiet(100);
  EXPECT_EQ(t.row(2), "") << t.screen();  // nothing echoed
  ASSERT_TRUE(feed_fifo(dir / "news.fifo", three_groups_log()));
  ASSERT_TRUE(t.wait_for([&] { return t.row(1) == "  fj.b"; })) << t.screen();
  t.send("qq");
  ASSERT_TRUE(t.wait_exit()) << t.screen();
  EXPECT_EQ(t.exit_status(), 0);
  EXPECT_TRUE(t.termios_restored()) << t.termios_difference();
}

// However zeb ends while the log is awaited, the terminal is as it was.
TEST(KeysAndSignals, EveryEndBeforeTheMenuPutsTheTerminalBack) {
  struct Case {
    const char* what;
    const char* keys;  // typed while the log is awaited
    int signal;        // sent then, or 0
    std::string log;   // written then, or none
    int status;
  } cases[] = {
      {"Ctrl-C", "\x03", 0, "", 128 + SIGINT},
      {"Ctrl-\\", "\x1c", 0, "", 128 + SIGQUIT},
      {"SIGTERM", "", SIGTERM, "", 128 + SIGTERM},
      {"SIGHUP", "", SIGHUP, "", 128 + SIGHUP},
      {"a log of no article", "", 0, "no article\r\n", 1},
      // Ctrl-Z cannot stop a program that leads its session: it goes on.
      {"Ctrl-Z, then the menu and q", "\x1aq", 0, three_groups_log(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    Terminal t;
    ASSERT_NO_FATAL_FAILURE(start_on_fifo(t, dir.path()));
    t.send(c.keys);
    if (c.signal != 0) t.signal(c.signal);
    if (!c.log.empty()) {
      ASSERT_TRUE(feed_fifo(dir / "news.fifo", c.log));
    }
    ASSERT_TRUE(t.wait_exit()) << t.screen();
    EXPECT_EQ(t.exit_status(), c.status);
    EXPECT_TRUE(t.termios_restored()) << t.termios_difference();
    EXPECT_FALSE(fs::exists(dir / "ng_list.idx"));
  }
}

// The notice of a log too big waits for a key typed after it is shown: the keys
// typed while the log was indexed are the menu's.
// Keys typed while a log beyond the standard layout is streamed in and indexed
// act in the menu, which shows every article.
TEST(KeysAndSignals, KeysTypedAheadActInTheMenuOfALogBeyondTheStandardLayout) {
  ScratchDir dir;
  std::string log = "=== <1> a\n---\n";
  for (int i = 0; i < 65535; ++i) log += "=== <1> g\n---\n";
  Terminal t;
  ASSERT_NO_FATAL_FAILURE(start_on_fifo(t, dir.path(), "big.fifo"));
  t.send("x\r");
  ASSERT_TRUE(feed_fifo(dir / "big.fifo", log));
  ASSERT_TRUE(t.wait_for([&] { return t.row(1) == "  g"; })) << t.screen();
  t.send("qq");
  ASSERT_TRUE(t.wait_exit()) << t.screen();
  EXPECT_EQ(t.exit_status(), 0);
}

// Ctrl-Z in a shell with job control, which leaves the terminal's modes to its
// jobs: the shell gets them as it gave them, and the Enter typed with `fg`,
// which may come before zeb has the terminal back, is Enter.
TEST(KeysAndSignals, CtrlZAndFgInAShellLoseNoKey) {
  ScratchDir dir;
  install_zeb(dir.path(), "");
  write_bytes(dir / "news.log", three_groups_log());
  Terminal t;
  t.start("exec dash -i", {"LC_ALL=C.UTF-8", "PS1=shell> ", "ENV="}, dir.path());
  ASSERT_TRUE(t.wait_for_text("shell>")) << t.screen();
  t.send("./zeb news.log\r");
  ASSERT_TRUE(t.wait_for([&] { return highlighted_row(t) == 2; })) << t.screen();
  t.send("x");
  ASSERT_TRUE(t.wait_for([&] { return highlighted_row(t) == 3; })) << t.screen();
  t.send("\x1a");
  ASSERT_TRUE(t.wait_for_text("Stopped")) << t.screen();
  ASSERT_TRUE(t.wait_for_text("shell>")) << t.screen();
  EXPECT_TRUE(t.termios_restored()) << t.termios_difference();
  t.send("fg\r\r");  // into the newsgroup marked
  ASSERT_TRUE(t.wait_for([&] { return t.row(1) == "  fj.b"; })) << t.screen();
  t.send("qq");
  ASSERT_TRUE(t.wait_for_text("shell>")) << t.screen();
  EXPECT_TRUE(t.termios_restored()) << t.termios_difference();
  t.send("exit\r");
  ASSERT_TRUE(t.wait_exit());
}

}  // namespace
