#include "platform/command_job.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/command_spawn.h"
#include "platform/console.h"
#include "platform/terminal_modes.h"

namespace {

// ---- Stops of this process with the job -----------------------------------

volatile sig_atomic_t command_job_continued = 0;
void command_job_on_continue(int) { command_job_continued = 1; }

// While it lives, `signo` acts at its default and is not blocked, so that it
// stops this process, and a continue is noted and interrupts the call that
// stopped.
class CommandStopsOn {
 public:
  explicit CommandStopsOn(int signo) : signo_(signo) {
    struct sigaction deflt {}, on_continue {};
    deflt.sa_handler = SIG_DFL;
    sigemptyset(&deflt.sa_mask);
    on_continue.sa_handler = command_job_on_continue;
    sigemptyset(&on_continue.sa_mask);
    ::sigaction(signo, &deflt, &stop_was_);
    ::sigaction(SIGCONT, &on_continue, &continue_was_);
    command_job_continued = 0;
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, signo);
    ::sigprocmask(SIG_UNBLOCK, &just, &mask_was_);
  }
  ~CommandStopsOn() {
    ::sigprocmask(SIG_SETMASK, &mask_was_, nullptr);
    ::sigaction(signo_, &stop_was_, nullptr);
    ::sigaction(SIGCONT, &continue_was_, nullptr);
  }
  CommandStopsOn(const CommandStopsOn&) = delete;
  CommandStopsOn& operator=(const CommandStopsOn&) = delete;

 private:
  int signo_;
  struct sigaction stop_was_ {};
  struct sigaction continue_was_ {};
  sigset_t mask_was_;
};

// Stops this process's group with `signo`, as the terminal would have stopped
// it, and says whether it was stopped and continued. The system drops the stop
// where no shell could continue the group (an orphaned group, such as a
// session leader's).
bool command_job_stop_self(int signo) {
  // One that came for the wait meanwhile is taken by this stop.
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signo);
  const timespec now{};
  while (::sigtimedwait(&just, nullptr, &now) == signo) {
  }
  CommandStopsOn stops(signo);
  ::kill(0, signo);
  return command_job_continued != 0;
}

// ---- The terminal handed over ---------------------------------------------

// The terminal can be handed to a job only by the process group in its
// foreground, and only when it is this process's controlling terminal. Not
// so when the keys come from another terminal given as standard input, or
// when the program runs in the background.
bool command_job_has_foreground(int terminal) { return terminal >= 0 && ::tcgetpgrp(terminal) == ::getpgrp(); }

void command_job_give_terminal(CommandJob& job) {
  job.in_front = ::tcsetpgrp(job.terminal, job.group) == 0;
}

// Stopped while this process is in the background (continued by bg), as the
// system stops any program that sets the terminal's modes there: the system
// looks and stops it in one step, so that an fg that comes meanwhile is never
// missed. False where it can never have the terminal (no shell can continue it:
// an orphaned group; a terminal hung up); true once it is in the foreground, or
// once a signal that ends the program has come, unless `for_terminal`.
bool command_job_wait_for_foreground(int terminal, const CommandWaitSignals& signals, bool for_terminal) {
  termios modes{};
  if (::tcgetattr(terminal, &modes) != 0) return false;
  CommandStopsOn stops(SIGTTOU);
  int set = 0;
  while ((set = ::tcsetattr(terminal, TCSANOW, &modes)) < 0 && errno == EINTR) {
    if (!for_terminal && signals.ending_pending()) return true;
  }
  return set == 0;
}

// ---- A stop, and the signals passed on ------------------------------------

// The job stopped, by Ctrl-Z mostly: this process stops too, as the user's
// shell's job, with the terminal as it was before the job, and once continued
// in the foreground (fg) it gives the job its terminal back as the job left it
// and continues it. Continued in the background (bg), it waits, stopped, for
// the foreground; so too for a job that stopped to wait for the terminal.
// Where no shell can continue this process, the job gets the terminal at once.
// A signal that ends the program has the job go on at once, to get it, with the
// terminal where it is: only a job that stopped for the terminal waits for it.
void command_job_stopped(CommandJob& job, const CommandWaitSignals& signals, int stop_signal) {
  termios job_modes{};
  const bool modes_read = ::tcgetattr(job.terminal, &job_modes) == 0;
  const bool had_terminal = ::tcgetpgrp(job.terminal) == job.group;
  if (had_terminal) {
    command_job_take_terminal(job);
    terminal_set_modes(job.terminal, job.before);
  }
  const bool for_terminal = stop_signal == SIGTTIN || stop_signal == SIGTTOU;
  bool alone = false;
  if (had_terminal && !signals.ending_pending()) alone = !command_job_stop_self(SIGTSTP);
  if (!alone && (for_terminal || !signals.ending_pending())) {
    alone = !command_job_wait_for_foreground(job.terminal, signals, for_terminal);
  }
  if (alone || command_job_has_foreground(job.terminal)) {
    if (modes_read) terminal_set_modes(job.terminal, job_modes);
    command_job_give_terminal(job);
  }
  ::kill(-job.group, SIGCONT);
}

// SIGTERM or SIGHUP for this process goes on to the job, so that the editor
// saves what it can, as it does when the terminal closes; the wait goes on
// until it has ended. When the terminal has hung up while the job had it, the
// system sends the job SIGHUP itself once the session's leader ends (a shell,
// which passed its hangup on to this process), and the editor gets it once;
// only where this process leads the session does it tell the job. A job in
// this process's own group got whatever the group got; one sent to this
// process alone cannot be passed on without hitting the group that started
// this process, and the editor ends when the user ends it.
void command_job_pass_on(const CommandJob& job, int signo) {
  if (job.terminal < 0) return;
  const bool hung_up = job.in_front && ::tcgetpgrp(job.terminal) < 0;
  if (hung_up && ::getsid(0) != ::getpid()) return;
  ::kill(-job.group, signo);
}

// SIGTSTP for this process (kill -TSTP, not the terminal's Ctrl-Z, which the
// job gets) stops the job, and this process with it, as Ctrl-Z would.
void command_job_pass_stop(const CommandJob& job) {
  if (job.terminal < 0) {
    command_job_stop_self(SIGTSTP);
  } else {
    ::kill(-job.group, SIGTSTP);
  }
}

}  // namespace

// ---- The signals the wait takes -------------------------------------------

CommandWaitSignals::CommandWaitSignals() {
  struct sigaction deflt {};
  deflt.sa_handler = SIG_DFL;
  sigemptyset(&deflt.sa_mask);
  ::sigaction(SIGCHLD, &deflt, &child_was_);
  sigemptyset(&waited_);
  for (int signo : {SIGCHLD, SIGTERM, SIGHUP, SIGTSTP}) sigaddset(&waited_, signo);
  sigset_t blocked = waited_;
  sigaddset(&blocked, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &blocked, &before_);
}

CommandWaitSignals::~CommandWaitSignals() {
  ::sigaction(SIGCHLD, &child_was_, nullptr);
  ::sigprocmask(SIG_SETMASK, &before_, nullptr);
  if (ending_ != 0) ::raise(ending_);
}

int CommandWaitSignals::next() {
  const int signo = ::sigwaitinfo(&waited_, nullptr);
  if (signo == SIGTSTP) return signo;
  if ((signo != SIGTERM && signo != SIGHUP) || ending_ != 0) return 0;
  ending_ = signo;
  return signo;
}

bool CommandWaitSignals::ending_pending() const {
  // Before the signals were blocked, one went to the console's handler.
  if (ending_ != 0 || console_ending()) return true;
  sigset_t pending;
  ::sigpending(&pending);
  return sigismember(&pending, SIGTERM) || sigismember(&pending, SIGHUP);
}

// ---- The job started, waited for, the terminal taken back -----------------

CommandJob command_job_start(const std::string& command_line) {
  CommandJob job;
  const int keys = console_input();
  if (command_job_has_foreground(keys) && ::tcgetattr(keys, &job.before) == 0) {
    job.shell = command_spawn_shell(command_line, keys);
    if (job.shell > 0) {
      job.group = job.shell;
      job.terminal = keys;
      job.in_front = true;
      return job;
    }
    // The child may have taken the terminal before it failed.
    ::tcsetpgrp(keys, ::getpgrp());
  }
  job.shell = command_spawn_shell(command_line, -1);
  job.group = ::getpgrp();
  return job;
}

int command_job_wait(CommandJob& job, CommandWaitSignals& signals) {
  int shell_status = -1;
  const int options = WNOHANG | (job.terminal >= 0 ? WUNTRACED : 0);
  for (;;) {
    int status = 0;
    pid_t got = ::waitpid(-job.group, &status, options);
    if (got > 0) {
      if (WIFSTOPPED(status)) {
        command_job_stopped(job, signals, WSTOPSIG(status));
      } else if (got == job.shell) {
        shell_status = status;
      }
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return shell_status;  // ECHILD: the job is gone
    const int signo = signals.next();
    if (signo == SIGTSTP) {
      command_job_pass_stop(job);
    } else if (signo != 0) {
      command_job_pass_on(job, signo);
    }
  }
}

void command_job_take_terminal(CommandJob& job) {
  ::tcsetpgrp(job.terminal, ::getpgrp());
  job.in_front = false;
}
