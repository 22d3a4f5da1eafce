#include "platform/command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/console_testing.h"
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

TEST(Command, InterruptsReachTheCommandAloneAndAnEndWaitsForTheNextKey) {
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
    run_command(c.command_line);
    if (c.end_status == 0) {
      EXPECT_NO_THROW(console_check_signals());
    } else {
      EXPECT_EQ(read_bytes("out"), "x");  // the wait went on to the command's end
      try {
        console_read_byte();
        ADD_FAILURE() << "no end";
      } catch (const EndRequest& end) {
        EXPECT_EQ(end.status, c.end_status);
      }
    }
    // The program's own handlers are back.
    for (int signo : {SIGINT, SIGQUIT}) {
      struct sigaction action {};
      sigaction(signo, nullptr, &action);
      EXPECT_NE(action.sa_handler, SIG_IGN);
      EXPECT_NE(action.sa_handler, SIG_DFL);
    }
  }
}

}  // namespace
