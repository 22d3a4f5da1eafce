// The pty harness itself, driven by small shell commands whose screens are known.
#include "tests/sjis_text.h"
#include "tests/terminal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs short shell commands in a Terminal and compares the cells, cursor, exit status and terminal
// modes they leave with values worked out by hand. Output reaches the emulated screen only while a
// wait or a resize reads it, so a test starts its command, waits, and only then looks at the
// screen. Where keys, a signal or a new size are sent, the command first prints a marker and the
// test waits for it. Tables of cases name the current one through SCOPED_TRACE, and cursor
// positions are compared as pairs of row and column.
std::pair<int, int> at(Terminal::Position p) { return {p.row, p.col}; }

TEST(TerminalScreen, TextLandsWhereTheCursorWasSent) {
  Terminal t;
  t.start(R"(printf '\033[5;10Hhello')");
  ASSERT_TRUE(t.wait_exit()) << t.screen();
  EXPECT_EQ(t.row(4), "");
  EXPECT_EQ(t.row(5), std::string(9, ' ') + "hello");
  EXPECT_EQ(t.text_at(5, 9), " ");
  EXPECT_EQ(t.text_at(5, 10), "h");
  // "hello" fills columns 10 to 14, so the cursor rests on 15.
  EXPECT_EQ(at(t.cursor()), std::make_pair(5, 15));
  EXPECT_EQ(t.output(), "\x1b[5;10Hhello");
}

TEST(TerminalScreen, ReverseVideoAndColoursAreSeenPerCell) {
  Terminal t;
  t.start(R"(printf '\033[7mR\033[m\033[31mr\033[33my\033[7mY\033[mN')");
  ASSERT_TRUE(t.wait_exit());
  struct Case {
    int col;
    const char* text;
    bool reverse;
    int fg;
  };
  // Reverse video and colour are kept apart: Y is reversed yet still has palette index 3, and R is
  // reversed with the default colour, -1. The bare ESC [ m before N clears both.
  for (const Case& c : {Case{1, "R", true, -1}, Case{2, "r", false, 1}, Case{3, "y", false, 3},
                        Case{4, "Y", true, 3}, Case{5, "N", false, -1}}) {
    SCOPED_TRACE(c.col);
    EXPECT_EQ(t.text_at(1, c.col), c.text);
    EXPECT_EQ(t.reverse_at(1, c.col), c.reverse);
    EXPECT_EQ(t.fg_index(1, c.col), c.fg);
  }
}

TEST(TerminalScreen, JapaneseTakesTwoColumnsACharacter) {
  Terminal t;
  t.start("printf '日本語abc'", {"LC_ALL=C.UTF-8"});
  ASSERT_TRUE(t.wait_exit());
  EXPECT_EQ(t.row(1), "日本語abc");
  EXPECT_EQ(t.text_at(1, 1), "日");
  EXPECT_EQ(t.text_at(1, 2), "");
  EXPECT_EQ(t.text_at(1, 5), "語");
  EXPECT_EQ(t.text_at(1, 7), "a");
  // Three characters of two columns and three of one fill columns 1 to 9.
  EXPECT_EQ(at(t.cursor()), std::make_pair(1, 10));
}

// A program's one write may reach the harness in two reads, cut inside a
// character; after other text in the same read, too.
TEST(TerminalScreen, ACharacterInTwoReadsIsThatCharacter) {
  Terminal t;
  t.start(R"(printf 'ab\346\234'; sleep 0.05; printf '\250x')", {"LC_ALL=C.UTF-8"});  // "ab木x"
  ASSERT_TRUE(t.wait_exit());
  EXPECT_EQ(t.row(1), "ab木x");
}

TEST(TerminalScreen, SetForEastAsianWidthsAmbiguousCharactersTakeTwoColumns) {
  struct Case {
    bool wide;
    bool answers;
    const char* report;  // what the program reads after its request, as od shows it
  } cases[] = {
      {false, true, "1b 5b 31 3b 33 52"},  // ESC [ 1 ; 3 R: "※" and "a" one column each
      {true, true, "1b 5b 31 3b 34 52"},   // ESC [ 1 ; 4 R
      {true, false, "6b 65 79 73 21 0d"},  // no answer: the keys typed next come instead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    Terminal t;
    if (c.wide) t.draw_ambiguous_wide();
    if (!c.answers) t.answer_no_queries();
    // "※a", split across two writes in the middle of the character, then the request.
    t.start(R"(stty raw -echo; printf '\342\200'; sleep 0.05; printf '\273a\033[6n'; )"
            R"(read=$(dd bs=1 count=6 2>/dev/null | od -An -tx1); printf '\r\n%s' "$read")",
            {"LC_ALL=C.UTF-8"});
    // The wait itself reads the request into the emulator; keys typed before the request was out
    // could be taken for the answer.
    ASSERT_TRUE(t.wait_for([&] { return t.output().find("\x1b[6n") != std::string::npos; }));
    if (!c.answers) {
      // The program now blocks in dd, silent. Any answer would have come ahead of the keys and
      // filled the six bytes dd takes; "keys!\r" is six bytes too, so dd ends either way.
      EXPECT_TRUE(t.wait_quiet(100));
      t.send("keys!\r");
    }
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.text_at(1, 1), "※");
    EXPECT_EQ(t.text_at(1, 2), c.wide ? "" : "a");
    EXPECT_EQ(t.row(1), "※a");
    // od puts a blank before each byte, and the shell's $(...) strips only trailing newlines, so
    // the row begins with one.
    EXPECT_EQ(t.row(2), std::string(" ") + c.report);
    EXPECT_EQ(t.scrolled_lines(), 0);
    EXPECT_EQ(t.text_at(1, 3), c.wide ? "a" : " ");
  }
}

TEST(TerminalScreen, LinesPushedOffTheTopAreCounted) {
  struct Case {
    const char* command;
    int scrolled;
    const char* top_row;
  };
  for (const Case& c : {Case{"seq 1 23", 0, "1"}, Case{"seq 1 24", 1, "2"},
                        Case{"seq 1 30", 7, "8"}, Case{R"(printf '\033[24;80HX')", 0, ""}}) {
    SCOPED_TRACE(c.command);
    Terminal t;
    t.start(c.command);
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.scrolled_lines(), c.scrolled);
    EXPECT_EQ(t.row(1), c.top_row);
  }
}

TEST(TerminalChild, GetsOnlyTheEnvironmentAndDirectoryAskedFor) {
  setenv("ZEB_HARNESS_LEAK", "yes", 1);
  struct Case {
    std::vector<std::string> env;
    const char* shown;
  };
  // ${ZEB_HARNESS_LEAK-none} gives "none" only when the variable is unset, so even an empty leaked
  // value would show. The second case also checks that a TERM passed in replaces the default.
  for (const Case& c : {Case{{"LC_ALL=C"}, "xterm-256color|C|none|/"},
                        Case{{"TERM=dumb"}, "dumb||none|/"}}) {
    SCOPED_TRACE(c.shown);
    Terminal t;
    t.start(R"(printf '%s|%s|%s|' "$TERM" "$LC_ALL" "${ZEB_HARNESS_LEAK-none}"; pwd)", c.env,
            "/");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.row(1), c.shown);
  }
  unsetenv("ZEB_HARNESS_LEAK");
}

TEST(TerminalChild, KeysReachIt) {
  struct Case {
    const char* command;
    const char* keys;
    const char* shown;
  };
  // In the first case the tty turns "\r" into the line feed that read waits for, and the angle
  // brackets tell the answer from the echoed keys. In the second, "ready" comes after stty, so the
  // three bytes arrive in raw mode and need no line end.
  for (const Case& c : {Case{R"(echo ready; read line; echo "<$line>")", "hello\r", "<hello>"},
                        Case{"stty raw -echo; echo ready; head -c 3 | od -An -tx1", "\x1b[A",
                             "1b 5b 41"}}) {
    SCOPED_TRACE(c.command);
    Terminal t;
    t.start(c.command);
    ASSERT_TRUE(t.wait_for_text("ready"));
    t.send(c.keys);
    EXPECT_TRUE(t.wait_for_text(c.shown)) << t.screen();
    EXPECT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
  }
}

TEST(TerminalChild, SeesTheWindowResized) {
  Terminal t(24, 80);
  // The shell runs a trap only once its foreground command ends, so the short sleeps bound the
  // delay. The loop never ends by itself; the Terminal's destructor kills it.
  t.start(R"(trap 'stty size; printf "\033[30;91Hcorner"' WINCH; echo ready;)"
          " while :; do sleep 0.05; done");
  ASSERT_TRUE(t.wait_for_text("ready"));
  t.resize(30, 100);
  EXPECT_TRUE(t.wait_for_text("30 100")) << t.screen();
  // Row 30 and columns 91 to 96 exist only at the new size. The size may be read before the corner
  // text, hence a second wait.
  EXPECT_TRUE(t.wait_for([&] { return t.row(30) == std::string(90, ' ') + "corner"; }))
      << t.screen();
}

TEST(TerminalChild, ExitStatusIsTheCodeOr128PlusTheSignal) {
  struct Case {
    const char* command;
    int sig;
    int status;
  };
  for (const Case& c : {Case{"exit 3", 0, 3}, Case{"true", 0, 0},
                        Case{"sleep 30 & exit 2", 0, 2},
                        Case{"printf ready; exec sleep 30", SIGTERM, 128 + SIGTERM}}) {
    SCOPED_TRACE(c.command);
    Terminal t;
    t.start(c.command);
    if (c.sig != 0) {
      ASSERT_TRUE(t.wait_for_text("ready"));
      EXPECT_TRUE(t.wait_quiet());
      // A silent child is still a running one: the quiet wait must not make up a status.
      EXPECT_EQ(t.exit_status(), -1);
      t.signal(c.sig);
    }
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), c.status);
  }
}

TEST(TerminalChild, ModesLeftChangedAreFound) {
  struct Case {
    const char* command;
    bool restored;
  };
  // What counts is the state at the end, so modes changed and set back pass. The last case alters
  // only control characters, min and time, and no flag.
  for (const Case& c : {Case{"true", true}, Case{"stty -echo -icanon; exit 0", false},
                        Case{"stty -echo -icanon; stty echo icanon", true},
                        Case{"stty min 0 time 5", false}}) {
    SCOPED_TRACE(c.command);
    Terminal t;
    t.start(c.command);
    ASSERT_TRUE(t.wait_exit());
    ASSERT_EQ(t.exit_status(), 0);
    EXPECT_EQ(t.termios_restored(), c.restored) << t.termios_difference();
  }
}

TEST(TerminalChild, EndingTheTerminalLeavesNoChildAndNoDescriptor) {
  auto open_descriptors = [] {
    // The listing holds a descriptor of its own while it counts; both counts include it, so they
    // stay comparable.
    auto fds = std::filesystem::directory_iterator("/proc/self/fd");
    return std::distance(begin(fds), end(fds));
  };
  auto before = open_descriptors();
  pid_t pid = -1;
  {
    // The inner block makes the destructor run before the checks, while the child would otherwise
    // sleep on for 30 seconds.
    Terminal t;
    t.start("echo ready; sleep 30 & exec sleep 30");
    ASSERT_TRUE(t.wait_for_text("ready"));
    pid = t.pid();
  }
  errno = 0;
  // ECHILD means the child has already been reaped; one still running would give 0, and a zombie
  // its pid.
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(open_descriptors(), before);
}

TEST(TerminalSjis, ConvertsBothWays) {
  struct Case {
    const char* utf8;
    const char* sjis;
  };
  for (const Case& c : {Case{"日本語", "\x93\xfa\x96\x7b\x8c\xea"}, Case{"ｱ", "\xb1"},
                        Case{"　引用しますか？",
                             "\x81\x40\x88\xf8\x97\x70\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48"},
                        Case{"abc", "abc"}}) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(sjis(c.utf8), c.sjis);
    EXPECT_EQ(utf8(c.sjis), c.utf8);
  }
  // A lone lead byte has no trail to complete it, so the conversion throws instead of returning
  // text.
  EXPECT_THROW(utf8("\x81"), std::invalid_argument);
}

}  // namespace
