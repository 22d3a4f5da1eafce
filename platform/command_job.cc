#include "platform/command_job.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string_view>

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

// ---- What the editor left running -----------------------------------------

// A process the editor leaves behind may end a moment after it: no word for
// that.
constexpr long kLeftQuietMs = 500;

// "エディタは終わりましたが、エディタが残したプロセスがまだ動いています。"
// "それが終わるのを待っています。Ctrl-C で待つのをやめます。"
constexpr std::string_view kWaitingForLeft =
    "\x83G\x83" "f\x83" "B\x83^\x82\xCD\x8FI\x82\xED\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x82\xAA\x81" "A\x83G\x83"
    "f\x83" "B\x83^\x82\xAA\x8E" "c\x82\xB5\x82\xBD\x83v\x83\x8D\x83Z\x83X\x82\xAA\x82\xDC\x82\xBE\x93\xAE\x82"
    "\xA2\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B\n"
    "\x82\xBB\x82\xEA\x82\xAA\x8FI\x82\xED\x82\xE9\x82\xCC\x82\xF0\x91\xD2\x82\xC1\x82\xC4\x82\xA2\x82\xDC"
    "\x82\xB7\x81" "BCtrl-C \x82\xC5\x91\xD2\x82\xC2\x82\xCC\x82\xF0\x82\xE2\x82\xDF\x82\xDC\x82\xB7\x81" "B";

long command_job_now_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Of the job's processes that are this process's children now, the one that
// began first, from /proc: 0 for none, -1 where /proc cannot be read. Right
// after the shell was killed, this process's children are what the shell ran,
// the editor among them, handed on before the system tells of the shell's end,
// and what an editor that has just ended left too; the editor began before
// anything it left, within the same tick of the clock under a smaller number.
pid_t command_job_editor(const CommandJob& job) {
  DIR* processes = ::opendir("/proc");
  if (processes == nullptr) return -1;
  const long self = ::getpid();
  unsigned long long first = 0;
  long first_pid = 0;
  while (const dirent* entry = ::readdir(processes)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char line[1024];
    const ssize_t got = ::read(fd, line, sizeof line - 1);
    ::close(fd);
    if (got <= 0) continue;
    line[got] = '\0';
    // The program's name, in parentheses, may hold anything; the state, the
    // parent and the group follow its last ")", and 16 fields on, its start.
    const char* name_end = std::strrchr(line, ')');
    char state = 0;
    long parent = 0, group = 0;
    unsigned long long start = 0;
    if (name_end == nullptr ||
        std::sscanf(name_end + 1, " %c %ld %ld %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
                    &state, &parent, &group, &start) != 4) {
      continue;
    }
    if (parent != self || group != job.group) continue;
    if (first_pid == 0 || start < first || (start == first && pid < first_pid)) {
      first = start;
      first_pid = pid;
    }
  }
  ::closedir(processes);
  return static_cast<pid_t>(first_pid);
}

// Whether the editor itself has ended while its group lives on. A shell that
// ended of itself had waited for it, and so had one that Ctrl-C ended: the
// shell waits for the program it runs before it ends of that. One killed
// otherwise (Ctrl-\, a signal from outside) may have left it running, and then
// the editor is the first of what it left, until that has ended. Where /proc
// cannot say, the editor is never taken to have ended.
struct CommandJobLeft {
  bool shell_ended = false;
  bool editor_ended = false;
  long editor_ended_at = 0;  // command_job_now_ms
  pid_t editor = 0;          // the editor the killed shell left, -1 unknown
  bool said = false;

  void ended(const CommandJob& job, pid_t pid, int status) {
    if (pid == job.shell) {
      shell_ended = true;
      if (!WIFEXITED(status) && !(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT)) {
        editor = command_job_editor(job);
      }
    } else if (pid == editor) {
      editor = 0;
    }
    if (shell_ended && editor == 0 && !editor_ended) {
      editor_ended = true;
      editor_ended_at = command_job_now_ms();
    }
  }
};

// The next of the job's processes that has ended or stopped, left for waitpid
// to take; 0 for none, -1 with errno. Where the one that ended is not the
// shell, a shell that has ended too is taken first, so that what it left is
// looked at before any of it is taken.
pid_t command_job_next_change(const CommandJob& job, CommandJobLeft& left, int& shell_status) {
  siginfo_t change{};
  const int kinds = WEXITED | (job.terminal >= 0 ? WSTOPPED : 0);
  if (::waitid(P_PGID, static_cast<id_t>(job.group), &change, kinds | WNOHANG | WNOWAIT) != 0) return -1;
  const bool ended = change.si_code == CLD_EXITED || change.si_code == CLD_KILLED || change.si_code == CLD_DUMPED;
  if (change.si_pid > 0 && change.si_pid != job.shell && ended && !left.shell_ended) {
    int status = 0;
    if (::waitpid(job.shell, &status, WNOHANG) == job.shell) {
      shell_status = status;
      left.ended(job, job.shell, status);
    }
  }
  return change.si_pid;
}

// What the editor left is waited for with the terminal back in this process's
// group, in the modes it had before the screens, so that Ctrl-C reaches this
// process, and what it waits for, on the screen.
void command_job_say_left(CommandJob& job) {
  if (job.in_front) {
    command_job_take_terminal(job);
    terminal_set_modes(job.terminal, job.before);
  }
  console_write("\n");
  console_write(kWaitingForLeft);
  console_write("\n");
}

}  // namespace

// ---- The signals the wait takes -------------------------------------------

CommandWaitSignals::CommandWaitSignals() {
  struct sigaction deflt {};
  deflt.sa_handler = SIG_DFL;
  sigemptyset(&deflt.sa_mask);
  ::sigaction(SIGCHLD, &deflt, &child_was_);
  sigemptyset(&waited_);
  for (int signo : {SIGCHLD, SIGTERM, SIGHUP, SIGTSTP, SIGINT}) sigaddset(&waited_, signo);
  sigset_t blocked = waited_;
  sigaddset(&blocked, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &blocked, &before_);
}

CommandWaitSignals::~CommandWaitSignals() {
  ::sigaction(SIGCHLD, &child_was_, nullptr);
  ::sigprocmask(SIG_SETMASK, &before_, nullptr);
  if (ending_ != 0) ::raise(ending_);
}

int CommandWaitSignals::next(long most_ms) {
  int signo = 0;
  if (most_ms < 0) {
    signo = ::sigwaitinfo(&waited_, nullptr);
  } else {
    const timespec most{most_ms / 1000, (most_ms % 1000) * 1000000};
    signo = ::sigtimedwait(&waited_, nullptr, &most);
  }
  if ((signo == SIGTERM || signo == SIGHUP) && ending_ == 0) ending_ = signo;
  return signo == SIGCHLD || signo < 0 ? 0 : signo;
}

bool CommandWaitSignals::ending_taken() const { return ending_ != 0 || console_ending(); }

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
  CommandJobLeft left;
  for (;;) {
    int status = 0;
    pid_t got = command_job_next_change(job, left, shell_status);
    if (got > 0) got = ::waitpid(got, &status, options);
    if (got > 0) {
      if (WIFSTOPPED(status)) {
        // What the editor left gets the terminal no more once it has been
        // taken back: a stop of it is its own affair.
        if (!left.said) command_job_stopped(job, signals, WSTOPSIG(status));
      } else {
        if (got == job.shell) shell_status = status;
        left.ended(job, got, status);
      }
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return shell_status;  // ECHILD: the job is gone
    if (!left.editor_ended) {
      const bool asked_to_end = signals.ending_taken();
      const int signo = signals.next();
      if (signo == SIGTSTP) {
        command_job_pass_stop(job);
      } else if (signo == SIGTERM || signo == SIGHUP) {
        // Asked a second time, the program ends without waiting for what
        // ignores the signal.
        if (asked_to_end) return shell_status;
        command_job_pass_on(job, signo);
      }
      continue;
    }
    // The editor has ended, and the user's text with it is saved: the program
    // that is to end waits no more for what the editor left, which hears of a
    // signal not yet taken, as of any that ends the program.
    if (signals.ending_pending()) {
      const bool taken = signals.ending_taken();
      const int signo = taken ? 0 : signals.next(0);
      if (signo == SIGTERM || signo == SIGHUP) command_job_pass_on(job, signo);
      return shell_status;
    }
    const long quiet_ms = left.editor_ended_at + kLeftQuietMs - command_job_now_ms();
    if (!left.said && quiet_ms <= 0) {
      command_job_say_left(job);
      left.said = true;
    }
    const int signo = signals.next(left.said ? -1 : quiet_ms);
    if (signo == SIGINT) {
      job.left_running = true;
      return shell_status;
    }
    if (signo == SIGTERM || signo == SIGHUP) {
      command_job_pass_on(job, signo);
      return shell_status;
    }
    if (signo == SIGTSTP && !left.said) command_job_pass_stop(job);
  }
}

void command_job_take_terminal(CommandJob& job) {
  ::tcsetpgrp(job.terminal, ::getpgrp());
  job.in_front = false;
}
