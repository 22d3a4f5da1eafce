#include "platform/command.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/console.h"

extern char** environ;

namespace {

// While the shell runs, the keys that raise SIGINT and SIGQUIT are meant for it.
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

pid_t command_spawn(const std::string& command_line) {
  // The shell gets every signal at its default and none blocked, whatever this
  // process has set for itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // The editor reads its keys where the screens read theirs: standard input may
  // be the log, piped in.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int keys = console_input();
  if (keys > 0 && console_has_terminal()) posix_spawn_file_actions_adddup2(&actions, keys, 0);

  char shell[] = "sh";
  char option[] = "-c";
  char* argv[] = {shell, option, const_cast<char*>(command_line.c_str()), nullptr};
  pid_t pid = -1;
  int failed = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return failed == 0 ? pid : -1;
}

}  // namespace

int run_command(const std::string& command_line) {
  if (command_line.empty() || command_line[0] == ' ' || command_line[0] == '\t') return -1;

  console_pause();
  int status = -1;
  {
    CommandIgnoresInterrupts ignoring;
    pid_t pid = command_spawn(command_line);
    // A SIGTERM or SIGHUP meanwhile only sets its flag; the next key wait ends
    // the program.
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) {
        status = -1;
        break;
      }
    }
  }
  console_resume();
  return status;
}
