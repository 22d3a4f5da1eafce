#include "platform/console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/console_testing.h"

namespace {

TEST(Console, RawKeysAndTheTerminalPutBackExactly) {
  ConsoleForTest console;
  const termios before = console.modes();
  console_restore();  // before any start: changes nothing
  EXPECT_EQ(console_modes_difference(console.modes(), before), "");

  console_start();
  const termios raw = console.modes();
  EXPECT_TRUE(console_modes_are_raw(raw));
  EXPECT_FALSE(raw.c_iflag & (IXOFF | ISTRIP));
  console_start();
  EXPECT_EQ(console_modes_difference(console.modes(), raw), "");

  // Output is still processed: a line feed starts the next row at column 1.
  console_write("a\nb");
  EXPECT_EQ(console.output(4), "a\r\nb");

  console_restore();
  EXPECT_EQ(console_modes_difference(console.modes(), before), "");
  console_restore();
  EXPECT_EQ(console_modes_difference(console.modes(), before), "");
}

TEST(Console, RowsAreTheTerminalsOwn) {
  {
    ConsoleForTest console;
    winsize size{};
    size.ws_row = 37;
    size.ws_col = 80;
    ASSERT_EQ(ioctl(console.master(), TIOCSWINSZ, &size), 0);
    EXPECT_EQ(console_rows(), 37);
  }
  ConsoleForTest pipes("C", ConsoleForTest::On::pipes);
  EXPECT_EQ(console_rows(), 0);
}

// Which drawings ran, in order.
std::string drawn;

struct Layer {
  char name;
  bool overlay;
};

std::vector<std::unique_ptr<RedrawScope>> open_scopes(const std::vector<Layer>& layers) {
  std::vector<std::unique_ptr<RedrawScope>> scopes;
  for (const Layer& layer : layers) {
    char name = layer.name;
    scopes.push_back(std::make_unique<RedrawScope>([name] { drawn += name; }, layer.overlay));
  }
  return scopes;
}

TEST(Console, AResizeDrawsTheTopScreenAndItsOverlaysWithinTheKeyWait) {
  struct Case {
    std::vector<Layer> layers;
    std::string drawn;
  } cases[] = {
      {{}, ""},
      {{{'A', false}}, "A"},
      {{{'A', false}, {'d', true}}, "Ad"},
      {{{'A', false}, {'B', false}}, "B"},
      {{{'A', false}, {'B', false}, {'d', true}, {'e', true}}, "Bde"},
      {{{'d', true}}, "d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawn);
    ConsoleForTest console;
    console_start();
    auto scopes = open_scopes(c.layers);
    drawn.clear();
    raise(SIGWINCH);
    EXPECT_EQ(drawn, "");  // never from the handler
    console.send("k");
    EXPECT_EQ(console_read_key(), 'k');
    EXPECT_EQ(drawn, c.drawn);
    drawn.clear();
    console.send("j");
    EXPECT_EQ(console_read_key(), 'j');
    EXPECT_EQ(drawn, "");  // once
  }

  ConsoleForTest console;
  console_start();
  auto below = open_scopes({{'A', false}});
  { auto closed = open_scopes({{'B', false}, {'d', true}}); }
  drawn.clear();
  raise(SIGWINCH);
  console.send("k");
  EXPECT_EQ(console_read_key(), 'k');
  EXPECT_EQ(drawn, "A");
}

void set_size(const ConsoleForTest& console, int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ASSERT_EQ(ioctl(console.master(), TIOCSWINSZ, &size), 0);
}

void set_columns(const ConsoleForTest& console, int columns) {
  winsize size{};
  size.ws_row = 5;
  size.ws_col = static_cast<unsigned short>(columns);
  ASSERT_EQ(ioctl(console.master(), TIOCSWINSZ, &size), 0);
}

TEST(Console, ANarrowWindowShowsTheNoticeAndOnlyTheEndingKeysAct) {
  ConsoleForTest console;
  console_start();
  set_columns(console, 7);
  console_need_columns(8, "tiny \x82\xA0\x82\xA2 notice");  // "あい": never cut in two
  RedrawScope screen([] { drawn += 'A'; }, false, "q");
  drawn.clear();
  screen.draw();
  EXPECT_EQ(drawn, "");

  console.send("x\x1b[6~y\x1b[Hq");
  EXPECT_EQ(console_read_key(), 'q');  // ends the program from this screen: it acts
  EXPECT_EQ(drawn, "");
  EXPECT_EQ(shown_bytes(console.output(35)),
            shown_bytes("\x1b[2J\x1b[Htiny \x82\xA0\x1b[2;1H\x82\xA2 noti\x1b[3;1Hce"));

  set_columns(console, 8);
  raise(SIGWINCH);
  EXPECT_EQ(console_read_key(), 'x');  // the screen again, then the keys held back
  EXPECT_EQ(drawn, "A");
  EXPECT_EQ(console_read_key(), kKeyPageDown);  // a named key held back is still that key
  EXPECT_EQ(console_read_key(), 'y');
  EXPECT_EQ(console_read_key(), kKeyHome);

  {
    // A dialog drawn in a window that went narrow meanwhile: the notice; once it
    // is wide again, the screen under the dialog too.
    RedrawScope dialog([] { drawn += 'd'; }, true);
    set_columns(console, 7);
    drawn.clear();
    dialog.draw();
    EXPECT_EQ(drawn, "");
    set_columns(console, 80);
    dialog.draw();
    EXPECT_EQ(drawn, "Ad");
    dialog.draw();
    EXPECT_EQ(drawn, "Add");
  }

  // Narrowed while nothing waited for a key (the editor ran): the next wait sees it.
  set_columns(console, 7);
  console.output();
  console.send("zq");
  EXPECT_EQ(console_read_key(), 'q');
  EXPECT_EQ(console.output().substr(0, 7), "\x1b[2J\x1b[H");
}

TEST(Console, AWindowLowerThanAScreenNeedsShowsItsNoticeAndHoldsTheKeys) {
  ConsoleForTest console;
  console_start();
  set_size(console, 9, 80);
  console_need_columns(80, "narrow");
  RedrawScope page([] { drawn += 'A'; }, false, "q");
  drawn.clear();
  page.draw();
  EXPECT_EQ(drawn, "A");  // the page needs no more rows than it has
  console.output();
  {
    RedrawScope dialog([] { drawn += 'd'; }, true, {}, {11, "low"});
    dialog.draw();
    EXPECT_EQ(drawn, "A");

    // "q" ends the program from the page, but the dialog is on top: it waits too.
    console.send("6q");
    std::thread resize([&] {
      // The signal for the thread in the key wait, as the system sends it.
      sigset_t winch;
      sigemptyset(&winch);
      sigaddset(&winch, SIGWINCH);
      pthread_sigmask(SIG_BLOCK, &winch, nullptr);
      for (int columns : {60, 80}) {  // narrow as well for a moment: that notice first
        usleep(100 * 1000);
        set_size(console, columns == 60 ? 9 : 11, columns);
        kill(getpid(), SIGWINCH);
      }
    });
    EXPECT_EQ(console_read_key(), '6');  // the page and the dialog again, then the keys held back
    resize.join();
    EXPECT_EQ(drawn, "AAd");
    EXPECT_EQ(console_read_key(), 'q');
    const std::string shown = console.output();
    EXPECT_TRUE(shown.starts_with("\x1b[2J\x1b[Hlow")) << shown_bytes(shown);
    EXPECT_NE(shown.find("\x1b[Hnarrow"), std::string::npos) << shown_bytes(shown);
  }
  // The dialog gone, a low window holds the page.
  set_size(console, 5, 80);
  drawn.clear();
  page.draw();
  EXPECT_EQ(drawn, "A");
}

TEST(Console, AsksTheTerminalHowWideItDrawsAmbiguousCharacters) {
  struct Case {
    const char* locale;
    ConsoleForTest::On on;
    int rows;           // the window's, 0 where the terminal does not say
    std::string input;  // there before the question: keys, the answer, more keys
    bool wide;
    bool asked;
    std::string keys;  // what the key reader gets afterwards
  } cases[] = {
      {"C.UTF-8", ConsoleForTest::On::pty, 24, "ab\x1b[24;3Rcd", true, true, "abcd"},
      {"C.UTF-8", ConsoleForTest::On::pty, 24, "ab\x1b[24;2Rcd", false, true, "abcd"},
      {"C.UTF-8", ConsoleForTest::On::pty, 0, "ab\x1b[7;3Rcd", true, true, "abcd"},  // any row then
      // Reports that keys send (Ctrl-F3, Shift-F3, Alt-F3) before the answer: not
      // of the probe's row or column, so keys, which the key reader drops.
      {"C.UTF-8", ConsoleForTest::On::pty, 24, "a\x1b[1;5R\x1b[1;2R\x1b[1;3Rb\x1b[24;3Rcd", true, true, "abcd"},
      {"C.UTF-8", ConsoleForTest::On::pty, 24, "a\x1b[24;5R\x1b[23;3Rb\x1b[24;2Rcd", false, true, "abcd"},
      {"C.UTF-8", ConsoleForTest::On::pty, 24, "ab\x1b[1;3Rcd", false, true, "abcd"},  // no answer in 200 ms
      {"C.UTF-8", ConsoleForTest::On::pty, 24, "abcd", false, true, "abcd"},
      {"C", ConsoleForTest::On::pty, 24, "abcd", false, false, "abcd"},
      {"C.UTF-8", ConsoleForTest::On::pipes, 0, "abcd", false, false, "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown_bytes(c.input) + " " + c.locale + " " + std::to_string(c.rows) + " rows");
    ConsoleForTest console(c.locale, c.on);
    if (c.on == ConsoleForTest::On::pty) set_size(console, c.rows, 80);
    console_start();
    console.send(c.input);
    EXPECT_EQ(console_probe_ambiguous_wide(), c.wide);
    // The cursor kept, "※" at column 1 of the last row, the request, the row
    // erased again and the cursor back.
    const std::string to_row = c.rows > 0 ? "\x1b[" + std::to_string(c.rows) + ";1H" : "\r";
    const std::string question = "\x1b" "7" + to_row + "\xE2\x80\xBB\x1b[6n\r\x1b[K\x1b" "8";
    EXPECT_EQ(shown_bytes(console.output(c.asked ? question.size() : 0)), shown_bytes(c.asked ? question : ""));
    std::string keys;
    for (size_t i = 0; i < c.keys.size(); ++i) keys += static_cast<char>(console_read_key());
    EXPECT_EQ(shown_bytes(keys), shown_bytes(c.keys));  // the keys typed meanwhile are not lost
  }
}

// What a screen draws reaches the terminal in one write, whichever of the places
// where the program waits or lets the terminal go comes first; nothing of it
// before, however many pieces it was drawn in.
TEST(Console, AScreenGoesOutInOneWriteWhereTheProgramWaitsOrLetsGo) {
  struct Way {
    const char* what;
    void (*then)(const ConsoleForTest& console);
  } ways[] = {
      {"the key wait",
       [](const ConsoleForTest& console) {
         console.send("k");
         EXPECT_EQ(console_read_key(), 'k');
       }},
      {"a wait on a stream",
       [](const ConsoleForTest&) {
         int stream[2];
         ASSERT_EQ(pipe(stream), 0);
         ASSERT_EQ(write(stream[1], "x", 1), 1);
         console_wait_readable(stream[0]);
         close(stream[0]);
         close(stream[1]);
       }},
      {"another program takes the terminal",
       [](const ConsoleForTest&) {
         console_pause();
         console_resume();
       }},
      {"the end", [](const ConsoleForTest&) { console_restore(); }},
      {"a signal that ends the program, then the end",
       [](const ConsoleForTest& console) {
         raise(SIGTERM);
         console.send("k");
         EXPECT_THROW(console_read_key(), EndRequest);
         console_restore();
       }},
  };
  struct Locale {
    const char* name;
    std::string page;  // as the terminal gets it
  } locales[] = {
      {"C", "\x1b[2J\x1b[H\x1b[7mtitle\x1b[m\x1b[2;1Ha b ?\x82\xA0"},
      {"C.UTF-8", "\x1b[2J\x1b[H\x1b[7mtitle\x1b[m\x1b[2;1Ha b ?\xE3\x81\x82"},
  };
  for (const Locale& locale : locales) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(way.what) + " under " + locale.name);
      ConsoleForTest console(locale.name, ConsoleForTest::On::packets);
      console_start();
      RedrawScope screen([] {});
      console_write(kClearScreen);
      console_write("\x1b[7mtitle\x1b[m\x1b[2;1H");
      console_write_text("a\tb \x01");
      console_write_text("\x82\xA0");  // "あ"
      EXPECT_EQ(console.writes().size(), 0u) << "written before the program waited";
      way.then(console);
      const std::vector<std::string> writes = console.writes();
      ASSERT_EQ(writes.size(), 1u);
      EXPECT_EQ(shown_bytes(writes[0]), shown_bytes(locale.page));
      console_restore();
      EXPECT_EQ(console.writes().size(), 0u) << "written twice";
    }
  }
}

// Before the first screen the program's lines tell of work that follows them:
// each goes out at once. What the last screen held goes out with the first line
// after it.
TEST(Console, WithNoScreenUpEachLineGoesOutAtOnce) {
  ConsoleForTest console("C", ConsoleForTest::On::packets);
  console_start();
  console_write("banner\n");
  console_write("scanning\n");
  EXPECT_EQ(console.writes(), (std::vector<std::string>{"banner\n", "scanning\n"}));
  {
    RedrawScope menu([] {});
    console_write("menu");
    {
      RedrawScope dialog([] {}, true);
      console_write("dialog");
    }
    console_write("menu again");
    EXPECT_EQ(console.writes().size(), 0u);
  }
  console_write(kClearScreen);
  console_write("farewell");
  EXPECT_EQ(console.writes(), (std::vector<std::string>{"menudialogmenu again\x1b[2J\x1b[H", "farewell"}));
}

// Bytes typed on the far side of the console's pty, each after its pause.
struct Typist {
  struct Burst {
    int after_ms;  // since the one before
    std::string bytes;
  };
  Typist(const ConsoleForTest& console, std::vector<Burst> bursts)
      : thread([&console, bursts] {
          for (const Burst& burst : bursts) {
            usleep(static_cast<useconds_t>(burst.after_ms) * 1000);
            console.send(burst.bytes);
          }
        }) {}
  ~Typist() { thread.join(); }
  std::thread thread;
};

TEST(Console, AnAnswerInPartsAcrossASlowLineIsStillAnAnswer) {
  struct Case {
    const char* what;
    std::vector<Typist::Burst> bursts;
    bool wide;
  } cases[] = {
      {"ESC in time, the rest later", {{100, "\x1b"}, {200, "[24;3R"}, {50, "k"}}, true},
      {"ESC [ in time, the rest later", {{100, "\x1b[2"}, {200, "4;3R"}, {50, "k"}}, true},
      // Too late to be the answer, but no ESC for the menu either: a sequence,
      // which the key reader drops.
      {"after the wait, ESC alone first", {{350, "\x1b"}, {100, "[24;3R"}, {50, "k"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleForTest console("C.UTF-8");
    set_size(console, 24, 80);
    console_start();
    {
      Typist typist(console, c.bursts);
      EXPECT_EQ(console_probe_ambiguous_wide(), c.wide);
      EXPECT_EQ(console_read_key(), 'k');
    }
    if (c.wide) continue;
    // A lone ESC is a key again once the answer can no longer come, a second
    // after the question.
    usleep(600 * 1000);
    console.send("\x1b");
    EXPECT_EQ(console_read_key(), 0x1b);
  }
}

TEST(Console, DrawsAmbiguousCharactersWideOnlyUnderUtf8) {
  struct Case {
    const char* locale;
    std::string shown;  // "※" and "α" of Shift-JIS
  } cases[] = {{"C.UTF-8", "※α"}, {"C", "\x81\xA6\x83\xBF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ConsoleForTest console(c.locale, ConsoleForTest::On::pipes);
    console_set_ambiguous_wide(true);
    console_write_text("\x81\xA6\x83\xBF");
    EXPECT_EQ(shown_bytes(console.output()), shown_bytes(c.shown));
  }
}

TEST(Console, ContinuingTakesTheTerminalBackAndDrawsAgain) {
  ConsoleForTest console;
  const termios before = console.modes();
  console_start();
  auto scopes = open_scopes({{'A', false}, {'d', true}});
  // As a shell may leave it while the program was stopped from outside.
  ASSERT_EQ(tcsetattr(console.terminal(), TCSANOW, &before), 0);
  drawn.clear();
  raise(SIGCONT);
  // Typed in those modes, before the program has the terminal back: Enter there
  // is a line feed, and still Enter for the program.
  console.send("k\r");
  pollfd typed{console.terminal(), POLLIN, 0};
  ASSERT_EQ(poll(&typed, 1, 5000), 1);
  EXPECT_EQ(console_read_key(), 'k');
  EXPECT_EQ(drawn, "Ad");
  EXPECT_EQ(console_read_key(), '\r');
  EXPECT_TRUE(console_modes_are_raw(console.modes()));
}

TEST(Console, TerminatingSignalsEndTheProgram) {
  struct Case {
    int signo;
    int status;
  } cases[] = {{SIGINT, 130}, {SIGQUIT, 131}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signo);
    {
      ConsoleForTest console;
      console_start();
      EXPECT_NO_THROW(console_check_signals());
      raise(c.signo);
      console.send("k");  // a key waiting does not hold the end back
      for (int i = 0; i < 2; ++i) {
        try {
          if (i == 0) console_check_signals();
          else console_read_key();
          ADD_FAILURE() << "no end";
        } catch (const EndRequest& end) {
          EXPECT_EQ(end.status, c.status);
        }
      }
    }
    // Sent while the key wait sleeps, or just before it begins: either way it
    // ends the wait.
    ConsoleForTest console;
    console_start();
    pid_t sender = fork();
    ASSERT_GE(sender, 0);
    if (sender == 0) {
      kill(getppid(), c.signo);
      _exit(0);
    }
    try {
      console_read_key();
      ADD_FAILURE() << "a key was read";
    } catch (const EndRequest& end) {
      EXPECT_EQ(end.status, c.status);
    }
    waitpid(sender, nullptr, 0);
  }
}

TEST(Console, AFaultThatEndsTheProgramAtOncePutsTheTerminalBack) {
  ConsoleForTest console;
  const termios before = console.modes();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    console_init(console.terminal(), console.terminal());
    console_start();
    std::terminate();
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
  EXPECT_EQ(console_modes_difference(console.modes(), before), "");
}

TEST(Console, PausedTheTerminalIsAnotherProgramsUntilResumed) {
  ConsoleForTest console;
  const termios before = console.modes();
  console_start();
  auto scopes = open_scopes({{'A', false}});
  struct sigaction stop {};

  console_pause();
  EXPECT_EQ(console_modes_difference(console.modes(), before), "");
  sigaction(SIGTSTP, nullptr, &stop);
  EXPECT_EQ(stop.sa_handler, SIG_DFL);
  drawn.clear();
  raise(SIGWINCH);
  raise(SIGCONT);
  EXPECT_EQ(console_modes_difference(console.modes(), before), "");
  // Typed once the other program is done, before the terminal is taken back.
  console.send("k\r");
  pollfd typed{console.terminal(), POLLIN, 0};
  ASSERT_EQ(poll(&typed, 1, 5000), 1);

  console_resume();
  EXPECT_TRUE(console_modes_are_raw(console.modes()));
  sigaction(SIGTSTP, nullptr, &stop);
  EXPECT_NE(stop.sa_handler, SIG_DFL);
  EXPECT_EQ(console_read_key(), 'k');
  EXPECT_EQ(console_read_key(), '\r');
  EXPECT_EQ(drawn, "");  // the caller draws its screen after the other program anyway
}

// Waits, within bounds, for the child to stop (or, with `stopped` false, to exit).
bool wait_child(pid_t pid, bool stopped, int& status) {
  for (int waits = 0; waits < 1000; ++waits) {
    pid_t got = waitpid(pid, &status, WUNTRACED | WNOHANG);
    if (got == pid && (stopped ? WIFSTOPPED(status) : !WIFSTOPPED(status))) return true;
    usleep(10000);
  }
  return false;
}

TEST(Console, CtrlZStopsWithTheTerminalPutBackAndDrawsAgainOnContinue) {
  for (bool screen_up : {true, false}) {
    SCOPED_TRACE(screen_up ? "in a key wait" : "before the first screen");
    ConsoleForTest console;
    const termios before = console.modes();
    const int terminal = console.terminal();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A group of its own, whose parent is in another group of the session: a
      // group the stop signal may stop.
      setpgid(0, 0);
      console_init(terminal, terminal);
      console_start();
      std::optional<RedrawScope> screen;
      if (screen_up) screen.emplace([] { console_write("drawn"); });
      raise(SIGTSTP);
      // A key typed before the stop is acted on.
      pollfd typed{terminal, POLLIN, 0};
      poll(&typed, 1, 10000);
      try {
        // A phase that waits for no key takes the stop where it checks the signals.
        if (!screen_up) console_check_signals();
        std::string keys;
        for (int i = 0; i < 2; ++i) keys += static_cast<char>(console_read_key());
        _exit(keys == "k\r" ? 0 : 1);
      } catch (const EndRequest&) {
        _exit(2);
      }
    }
    // A child that went wrong is not left behind, stopped or waiting for a key.
    struct Reaper {
      pid_t pid;
      bool ended = false;
      ~Reaper() {
        if (ended) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    } reaper{child};
    for (int waits = 0; waits < 1000 && !console_modes_are_raw(console.modes()); ++waits) usleep(10000);
    console.send("k");
    int status = 0;
    ASSERT_TRUE(wait_child(child, true, status)) << "the child did not stop";
    EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
    EXPECT_EQ(console_modes_difference(console.modes(), before), "");
    // The shell writes on an empty screen, from its top left corner; before the
    // first screen the program's lines stay.
    EXPECT_EQ(shown_bytes(console.output(screen_up ? 7 : 0)), shown_bytes(screen_up ? "\x1b[2J\x1b[H" : ""));
    // The key typed to the program is not left for the shell to read.
    pollfd left{terminal, POLLIN, 0};
    EXPECT_EQ(poll(&left, 1, 0), 0);

    // Typed in the shell's modes, as just after `fg`: echoed, and Enter there a
    // line feed, but still Enter for the program.
    console.send("\r");
    EXPECT_EQ(shown_bytes(console.output(2)), shown_bytes("\r\n"));
    kill(child, SIGCONT);
    if (screen_up) {
      EXPECT_EQ(console.output(5), "drawn");
    }
    ASSERT_TRUE(wait_child(child, false, status)) << "the child did not end";
    reaper.ended = true;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the keys were not 'k' and Enter";
    EXPECT_EQ(console.output(), "");  // nothing drawn before the first screen
  }
}

}  // namespace
