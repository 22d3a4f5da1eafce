// run_command: the screen cleared, the console paused and the signals set around
// the job and its wait (command_job.cc), and the shell's word kept on the screen
// when it could not run the command at all.
#include "platform/command.h"

#include <sys/prctl.h>
#include <sys/wait.h>

#include <csignal>
#include <string_view>

#include "platform/command_job.h"
#include "platform/console.h"

namespace {

// The keys that raise SIGINT and SIGQUIT are meant for the command: one sent to
// this process alone meanwhile is dropped too.
class CommandIgnoresInterrupts {
 public:
  CommandIgnoresInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &interrupt_);
    ::sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~CommandIgnoresInterrupts() {
    ::sigaction(SIGINT, &interrupt_, nullptr);
    ::sigaction(SIGQUIT, &quit_, nullptr);
  }
  CommandIgnoresInterrupts(const CommandIgnoresInterrupts&) = delete;
  CommandIgnoresInterrupts& operator=(const CommandIgnoresInterrupts&) = delete;

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
};

// An editor whose shell has ended goes on as a child of this process rather
// than of init, so that it is still waited for.
class CommandAdoptsOrphans {
 public:
  CommandAdoptsOrphans() {
    ::prctl(PR_GET_CHILD_SUBREAPER, &before_);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  ~CommandAdoptsOrphans() {
    if (before_ == 0) ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  }
  CommandAdoptsOrphans(const CommandAdoptsOrphans&) = delete;
  CommandAdoptsOrphans& operator=(const CommandAdoptsOrphans&) = delete;

 private:
  int before_ = 0;
};

// "エディタを起動できませんでした。何かキーを押してください。"
constexpr std::string_view kNotRun =
    "\x83G\x83" "f\x83" "B\x83^\x82\xF0\x8BN\x93\xAE\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5"
    "\x82\xB5\x82\xBD\x81" "B\x89\xBD\x82\xA9\x83L\x81[\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD\x82\xBE"
    "\x82\xB3\x82\xA2\x81" "B";

// A process of a command that left its group and lost its parent came to this
// one, and the wait never looked at it: one that has ended is reaped here, since
// this program starts no other child that anything waits for.
void reap_adopted() {
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

}  // namespace

int run_command(const std::string& command_line, bool* left_running) {
  if (left_running) *left_running = false;
  if (command_line.empty() || command_line[0] == ' ' || command_line[0] == '\t') return -1;
  // A signal that ends the program has come: the editor would only be cut off.
  console_check_signals();

  // The command starts on an empty screen, so that whatever it writes, the
  // shell's message too, is there to read.
  console_write(kClearScreen);
  console_pause();
  int status = -1;
  {
    CommandIgnoresInterrupts ignoring;
    CommandAdoptsOrphans adopting;
    CommandWaitSignals signals;
    // One that came since the check above, while the terminal drained, say, went
    // to the console's handler or waits blocked: nothing starts, and the check
    // below ends the program.
    if (!signals.ending_pending()) {
      // What an earlier command left running when the wait for it was given up
      // is this program's child, and may have ended since.
      reap_adopted();
      CommandJob job = command_job_start(command_line);
      if (job.shell > 0) status = command_job_wait(job, signals);
      if (left_running) *left_running = job.left_running;
      reap_adopted();
      // The terminal is ours again before anything is drawn or asked; taken
      // from the job alone, never from a shell that holds it meanwhile.
      if (job.in_front) command_job_take_terminal(job);
    }
  }
  console_resume();
  console_check_signals();
  // 126 or 127: the shell could not run the command at all and has said why. The
  // message stays until a key, before the caller draws over it.
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127)) {
    RedrawScope message_stays([] {});
    console_write("\n");
    console_write(kNotRun);
    console_read_key();
  }
  return status;
}
