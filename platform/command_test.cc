#include "platform/command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/console.h"
#include "tests/console_testing.h"
#include "tests/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(Command, RunsTheShellAndWaitsUntilItHasEnded) {
  struct Case {
    std::string command_line;
    std::optional<std::string> written;  // what "out" holds afterwards
    int exit_code;                       // or 128 + the signal that ended the shell
  } cases[] = {
      {"sleep 0.2; printf '%s' done > out", "done", 0},
      {"printf '%s' " + std::string(300, 'x') + " > out; exit 3", std::string(300, 'x'), 3},
      // The shell gets SIGINT at its default, though the program ignores it meanwhile.
      {"kill -INT $$; printf x > out", std::nullopt, 128 + SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    ScratchDir dir;
    ConsoleForTest console;
    console_start();
    int status = run_command(c.command_line);
    int exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    EXPECT_EQ(exit_code, c.exit_code);
    if (c.written) EXPECT_EQ(read_bytes("out"), *c.written);
    else EXPECT_FALSE(fs::exists("out"));
    EXPECT_TRUE(console_modes_are_raw(console.modes()));
  }
}

TEST(Command, TheCommandHasTheTerminalAsItWasBeforeTheScreens) {
  ScratchDir dir;
  ConsoleForTest console;
  const std::string stty = "stty -g < " + std::string(ttyname(console.terminal()));
  run_command(stty + " > before");
  console_start();
  run_command(stty + " > during");
  EXPECT_FALSE(read_bytes("before").empty());
  EXPECT_EQ(read_bytes("during"), read_bytes("before"));
}

// zeb-edit and the user's own helpers lie beside the program: the shell looks
// there first, whatever PATH says, and nothing changes in this process.
TEST(Command, TheShellLooksBesideTheProgramFirst) {
  const std::string dir = fs::read_symlink("/proc/self/exe").parent_path().string();
  char fallback[256] = "";
  confstr(_CS_PATH, fallback, sizeof fallback);
  const char* ours = std::getenv("PATH");
  const std::optional<std::string> saved = ours ? std::optional<std::string>(ours) : std::nullopt;
  struct Case {
    std::optional<std::string> path;  // none: unset
    std::string seen;
  } cases[] = {
      {"/usr/bin:/bin", dir + ":/usr/bin:/bin"},
      {"", dir},
      {std::nullopt, dir + ":" + fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.value_or("unset"));
    ScratchDir scratch;
    ConsoleForTest console;
    console_start();
    if (c.path) setenv("PATH", c.path->c_str(), 1);
    else unsetenv("PATH");
    run_command("printf '%s' \"$PATH\" > out");
    const char* after = std::getenv("PATH");
    EXPECT_EQ(after ? std::optional<std::string>(after) : std::nullopt, c.path);
    if (saved) setenv("PATH", saved->c_str(), 1);
    else unsetenv("PATH");
    EXPECT_EQ(read_bytes("out"), c.seen);
  }
}

// What the program exports reaches every command it runs after, set anew each time.
TEST(Command, ACommandInheritsWhatWasExported) {
  ScratchDir dir;
  ConsoleForTest console;
  console_start();
  for (const std::string value : {"3:1234", "a b\tc"}) {
    SCOPED_TRACE(value);
    export_to_commands("ZEB_TEST_EXPORTED", value);
    run_command("printf '%s' \"$ZEB_TEST_EXPORTED\" > out");
    EXPECT_EQ(read_bytes("out"), value);
  }
  unsetenv("ZEB_TEST_EXPORTED");
}

TEST(Command, ALineThatBeginsWithABlankRunsNothing) {
  for (const char* line : {" touch made", "\ttouch made", ""}) {
    SCOPED_TRACE(line);
    ScratchDir dir;
    ConsoleForTest console;
    console_start();
    EXPECT_EQ(run_command(line), -1);
    EXPECT_FALSE(fs::exists("made"));
    struct sigaction stop {};
    sigaction(SIGTSTP, nullptr, &stop);
    EXPECT_NE(stop.sa_handler, SIG_DFL);  // the terminal was never handed over
    EXPECT_TRUE(console_modes_are_raw(console.modes()));
  }
}

// Here the terminal is not the test's controlling terminal: the command runs in
// this process's own group, as where zeb cannot hand its terminal over.
TEST(Command, InterruptsReachTheCommandAloneAndAnEndComesOnceItHasEnded) {
  struct Case {
    const char* command_line;  // $PPID: this process
    int end_status;            // 0: the program goes on
  } cases[] = {
      {"kill -INT $PPID", 0},
      {"kill -QUIT $PPID", 0},
      {"kill -TERM $PPID; printf x > out", 128 + SIGTERM},
      {"kill -HUP $PPID; printf x > out", 128 + SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    ScratchDir dir;
    ConsoleForTest console;
    console_start();
    if (c.end_status == 0) {
      EXPECT_NO_THROW(run_command(c.command_line));
      EXPECT_NO_THROW(console_check_signals());
    } else {
      try {
        run_command(c.command_line);
        ADD_FAILURE() << "no end";
      } catch (const EndRequest& end) {
        EXPECT_EQ(end.status, c.end_status);
      }
      EXPECT_EQ(read_bytes("out"), "x");  // the wait went on to the command's end
      EXPECT_TRUE(console_modes_are_raw(console.modes()));
    }
    // The program's own handlers are back.
    for (int signo : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
      struct sigaction action {};
      sigaction(signo, nullptr, &action);
      EXPECT_NE(action.sa_handler, SIG_IGN);
      EXPECT_NE(action.sa_handler, SIG_DFL);
    }
  }
}

TEST(Command, AnEndThatCameBeforeRunsNothing) {
  ScratchDir dir;
  ConsoleForTest console;
  console_start();
  raise(SIGTERM);
  EXPECT_THROW(run_command("touch made"), EndRequest);
  EXPECT_FALSE(fs::exists("made"));
  EXPECT_TRUE(console_modes_are_raw(console.modes()));
}

// What the shell started outlives it: the wait goes on until it too has ended,
// also where the caller left SIGCHLD ignored, which would have the system reap
// the children unseen.
TEST(Command, TheWaitLastsUntilNothingOfTheCommandIsLeft) {
  for (bool ignoring_children : {false, true}) {
    SCOPED_TRACE(ignoring_children ? "SIGCHLD ignored" : "SIGCHLD at its default");
    ScratchDir dir;
    ConsoleForTest console;
    console_start();
    struct sigaction child_was {}, ignore {};
    ignore.sa_handler = ignoring_children ? SIG_IGN : SIG_DFL;
    sigaction(SIGCHLD, &ignore, &child_was);
    int status = run_command("(sleep 0.3; printf x > out) & kill -KILL $$");
    struct sigaction child_after {};
    sigaction(SIGCHLD, &child_was, &child_after);
    EXPECT_EQ(child_after.sa_handler, ignore.sa_handler);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(read_bytes("out"), "x");
  }
}

// A process that left the command's group for a session of its own, and lost
// its parent, comes to this process, which reaps it once it has ended.
TEST(Command, AProcessThatLeftTheCommandIsReaped) {
  ScratchDir dir;
  ConsoleForTest console;
  console_start();
  // The command ends only once the stray has ended, and not been reaped.
  run_command(
      "(setsid sh -c 'echo $$ > stray' &); while [ ! -s stray ]; do sleep 0.01; done; "
      "s=/proc/$(cat stray)/status; while [ -e $s ] && ! grep -q '^State:[[:space:]]*Z' $s; do sleep 0.01; done");
  const pid_t stray = std::stoi(read_bytes("stray"));
  EXPECT_EQ(waitpid(stray, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
