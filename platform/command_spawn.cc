#include "platform/command_spawn.h"

#include <spawn.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include "platform/command.h"
#include "platform/console.h"
#include "platform/program_path.h"

extern char** environ;

namespace {

// The shell's environment: ours, with the program's own directory first on PATH,
// so that zeb-edit and any helper the user puts beside zeb are found by name
// from a build tree and an installed prefix alike.
std::vector<std::string> command_spawn_environment() {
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

}  // namespace

void export_to_commands(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

pid_t command_spawn_shell(const std::string& command_line, int terminal) {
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
  std::vector<std::string> env = command_spawn_environment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  int failed = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return failed == 0 ? pid : -1;
}
