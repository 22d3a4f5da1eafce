#include "platform/command.h"

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/program_path.h"

extern char** environ;

namespace {

// ---- Signals while the command runs ---------------------------------------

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

// The wait takes SIGCHLD, the signals that end the program and SIGTSTP itself,
// blocked from before the command starts, so that none comes between a look at
// the command's processes and the sleep that follows. SIGTTOU is blocked too: this
// process sets the terminal's modes and its foreground while it is in the
// background. SIGCHLD is at its default meanwhile: ignored, as a parent may
// leave it, children would vanish without a word, and no stop would be told.
class CommandWaitSignals {
 public:
  CommandWaitSignals() {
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
  // The signals that came meanwhile reach the console's handlers here, as if
  // they had only now arrived; the one the wait took is sent again.
  ~CommandWaitSignals() {
    ::sigaction(SIGCHLD, &child_was_, nullptr);
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
    if (ending_ != 0) ::raise(ending_);
  }
  CommandWaitSignals(const CommandWaitSignals&) = delete;
  CommandWaitSignals& operator=(const CommandWaitSignals&) = delete;

  // Sleeps until a child changes or a signal comes; gives SIGTSTP, or a signal
  // that ends the program the first time it comes, else 0.
  int next() {
    const int signo = ::sigwaitinfo(&waited_, nullptr);
    if (signo == SIGTSTP) return signo;
    if ((signo != SIGTERM && signo != SIGHUP) || ending_ != 0) return 0;
    ending_ = signo;
    return signo;
  }

  bool ending_pending() const {
    if (ending_ != 0) return true;
    sigset_t pending;
    ::sigpending(&pending);
    return sigismember(&pending, SIGTERM) || sigismember(&pending, SIGHUP);
  }

 private:
  struct sigaction child_was_ {};
  sigset_t waited_;
  sigset_t before_;
  int ending_ = 0;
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

// ---- The command as a job of the terminal ---------------------------------

// What runs the command line: the shell and whatever it starts, in a process
// group of its own that has the terminal, as a job-control shell runs its
// foreground job; or, where the terminal cannot be handed over, in this
// process's own group.
struct CommandJob {
  pid_t shell = -1;
  pid_t group = -1;      // the processes waited for
  int terminal = -1;     // the terminal handed over, -1 when it was not
  termios before{};      // the terminal's modes as the job got them
  bool in_front = false;  // the job is the terminal's foreground now
};

// The terminal can be handed to a job only by the process group in its
// foreground, and only when it is this process's controlling terminal. Not
// so when the keys come from another terminal given as standard input, or
// when the program runs in the background.
bool command_has_foreground(int terminal) { return terminal >= 0 && ::tcgetpgrp(terminal) == ::getpgrp(); }

void command_set_modes(int terminal, const termios& modes) {
  while (::tcsetattr(terminal, TCSADRAIN, &modes) < 0 && errno == EINTR) {
  }
}

void command_give_terminal(CommandJob& job) {
  job.in_front = ::tcsetpgrp(job.terminal, job.group) == 0;
}

void command_take_terminal(CommandJob& job) {
  ::tcsetpgrp(job.terminal, ::getpgrp());
  job.in_front = false;
}

volatile sig_atomic_t command_continued = 0;
void command_on_continue(int) { command_continued = 1; }

// While it lives, `signo` acts at its default and is not blocked, so that it
// stops this process, and a continue is noted and interrupts the call that
// stopped.
class CommandStopsOn {
 public:
  explicit CommandStopsOn(int signo) : signo_(signo) {
    struct sigaction deflt {}, on_continue {};
    deflt.sa_handler = SIG_DFL;
    sigemptyset(&deflt.sa_mask);
    on_continue.sa_handler = command_on_continue;
    sigemptyset(&on_continue.sa_mask);
    ::sigaction(signo, &deflt, &stop_was_);
    ::sigaction(SIGCONT, &on_continue, &continue_was_);
    command_continued = 0;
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
bool command_stop_self(int signo) {
  // One that came for the wait meanwhile is taken by this stop.
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signo);
  const timespec now{};
  while (::sigtimedwait(&just, nullptr, &now) == signo) {
  }
  CommandStopsOn stops(signo);
  ::kill(0, signo);
  return command_continued != 0;
}

// Stopped while this process is in the background (continued by bg), as the
// system stops any program that sets the terminal's modes there: the system
// looks and stops it in one step, so that an fg that comes meanwhile is never
// missed. False where it can never have the terminal (no shell can continue it:
// an orphaned group; a terminal hung up); true once it is in the foreground, or
// once a signal that ends the program has come, unless `for_terminal`.
bool command_wait_for_foreground(int terminal, const CommandWaitSignals& signals, bool for_terminal) {
  termios modes{};
  if (::tcgetattr(terminal, &modes) != 0) return false;
  CommandStopsOn stops(SIGTTOU);
  int set = 0;
  while ((set = ::tcsetattr(terminal, TCSANOW, &modes)) < 0 && errno == EINTR) {
    if (!for_terminal && signals.ending_pending()) return true;
  }
  return set == 0;
}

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
    command_take_terminal(job);
    command_set_modes(job.terminal, job.before);
  }
  const bool for_terminal = stop_signal == SIGTTIN || stop_signal == SIGTTOU;
  bool alone = false;
  if (had_terminal && !signals.ending_pending()) alone = !command_stop_self(SIGTSTP);
  if (!alone && (for_terminal || !signals.ending_pending())) {
    alone = !command_wait_for_foreground(job.terminal, signals, for_terminal);
  }
  if (alone || command_has_foreground(job.terminal)) {
    if (modes_read) command_set_modes(job.terminal, job_modes);
    command_give_terminal(job);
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
void command_pass_on(const CommandJob& job, int signo) {
  if (job.terminal < 0) return;
  const bool hung_up = job.in_front && ::tcgetpgrp(job.terminal) < 0;
  if (hung_up && ::getsid(0) != ::getpid()) return;
  ::kill(-job.group, signo);
}

// SIGTSTP for this process (kill -TSTP, not the terminal's Ctrl-Z, which the
// job gets) stops the job, and this process with it, as Ctrl-Z would.
void command_pass_stop(const CommandJob& job) {
  if (job.terminal < 0) {
    command_stop_self(SIGTSTP);
  } else {
    ::kill(-job.group, SIGTSTP);
  }
}

// Waits until no process of the job is left, not only the shell: an editor
// that outlives its shell, killed by a Ctrl-\ that the editor itself takes,
// still holds the user's text. Gives the shell's wait status.
int command_wait(CommandJob& job, CommandWaitSignals& signals) {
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
      command_pass_stop(job);
    } else if (signo != 0) {
      command_pass_on(job, signo);
    }
  }
}

// ---- Starting the shell ---------------------------------------------------

// "エディタを起動できませんでした。何かキーを押してください。"
constexpr std::string_view kNotRun =
    "\x83G\x83" "f\x83" "B\x83^\x82\xF0\x8BN\x93\xAE\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5"
    "\x82\xB5\x82\xBD\x81" "B\x89\xBD\x82\xA9\x83L\x81[\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD\x82\xBE"
    "\x82\xB3\x82\xA2\x81" "B";

// The shell's environment: ours, with the program's own directory first on PATH,
// so that zeb-edit and any helper the user puts beside zeb are found by name
// from a build tree and an installed prefix alike.
std::vector<std::string> command_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  const std::string self = program_path(nullptr);
  const size_t slash = self.rfind('/');
  if (slash == std::string::npos) return env;
  const std::string dir = slash == 0 ? "/" : self.substr(0, slash);
  // A ':' would cut the directory into two entries of the search list.
  if (dir.find(':') != std::string::npos) return env;

  std::string path;
  if (const char* ours = std::getenv("PATH")) {
    path = *ours ? dir + ":" + ours : dir;
  } else {
    // The search list the shell would have used without one.
    char fallback[256] = "";
    ::confstr(_CS_PATH, fallback, sizeof fallback);
    path = dir + ":" + fallback;
  }
  std::erase_if(env, [](const std::string& e) { return e.starts_with("PATH="); });
  env.push_back("PATH=" + path);
  return env;
}

// The shell, with the terminal handed over to a group of its own when
// `terminal` is one; -1 when it cannot start.
pid_t command_spawn(const std::string& command_line, int terminal) {
  // The shell gets every signal at its default and none blocked, whatever this
  // process has set for itself: a signal ignored here would stay ignored in the
  // editor.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;

  // The editor reads its keys where the screens read theirs: standard input may
  // be the log, piped in.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int keys = console_input();
  if (keys > 0 && console_has_terminal()) posix_spawn_file_actions_adddup2(&actions, keys, 0);
  if (terminal >= 0) {
    // The child takes the terminal before it runs the shell, so that nothing of
    // the job reads it from the background.
    posix_spawnattr_setpgroup(&attributes, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawn_file_actions_addtcsetpgrp_np(&actions, terminal);
  }
  posix_spawnattr_setflags(&attributes, flags);

  char shell[] = "sh";
  char option[] = "-c";
  char* argv[] = {shell, option, const_cast<char*>(command_line.c_str()), nullptr};
  std::vector<std::string> env = command_environment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  int failed = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return failed == 0 ? pid : -1;
}

// Starts the job: on the terminal handed over where it can be, else as today's
// shells without job control do, in this process's group.
CommandJob command_start(const std::string& command_line) {
  CommandJob job;
  const int keys = console_input();
  if (command_has_foreground(keys) && ::tcgetattr(keys, &job.before) == 0) {
    job.shell = command_spawn(command_line, keys);
    if (job.shell > 0) {
      job.group = job.shell;
      job.terminal = keys;
      job.in_front = true;
      return job;
    }
    // The child may have taken the terminal before it failed.
    ::tcsetpgrp(keys, ::getpgrp());
  }
  job.shell = command_spawn(command_line, -1);
  job.group = ::getpgrp();
  return job;
}

}  // namespace

int run_command(const std::string& command_line) {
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
    CommandJob job = command_start(command_line);
    if (job.shell > 0) status = command_wait(job, signals);
    // The terminal is ours again before anything is drawn or asked; taken from
    // the job alone, never from a shell that holds it meanwhile.
    if (job.in_front) command_take_terminal(job);
  }
  console_resume();
  console_check_signals();
  // 126 or 127: the shell could not run the command at all and has said why. The
  // message stays until a key, before the caller draws over it.
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127)) {
    RedrawScope message_stays([] {});
    console_write("\n");
    console_write(kNotRun);
    console_read_byte();
  }
  return status;
}
