#include "platform/command.h"

#include <spawn.h>
#include <sys/wait.h>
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

}  // namespace

int run_command(const std::string& command_line) {
  if (command_line.empty() || command_line[0] == ' ' || command_line[0] == '\t') return -1;

  // The command starts on an empty screen, so that whatever it writes, the
  // shell's message too, is there to read.
  console_write("\x1b[2J\x1b[H");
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
