/*
 * Forks a child whose standard input and output are temporary files, applies the limits there, and
 * polls from the parent until the program ends or its time is up. With files instead of pipes, a
 * large output cannot block the child while the parent only polls. Standard error stays the test's
 * own.
 */
#include "tests/limited_run.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/scratch_dir.h"

bool running_as_root() { return geteuid() == 0; }

std::string unprivileged_prefix() {
  return running_as_root() ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

LimitedRun run_limited(const std::string& program, const std::vector<std::string>& args,
                       const RunLimits& limits, const std::string& input) {
  namespace fs = std::filesystem;
  std::string in_path = fs::temp_directory_path() / ("zeb_limited_in_" + std::to_string(getpid()));
  std::string out_path = in_path + ".out";
  write_bytes(in_path, input);
  pid_t pid = fork();
  if (pid == 0) {
    // Both files are opened before the user changes, so the program keeps using them through
    // descriptors 0 and 1 whatever their permissions.
    int in = ::open(in_path.c_str(), O_RDONLY);
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    setenv("LC_ALL", "C", 1);
    if (limits.file_size >= 0) {
      // An ignored signal stays ignored across execv. The cap covers the captured output too, as
      // that is also a file.
      signal(SIGXFSZ, SIG_IGN);  // a write past the cap then fails with EFBIG
      rlimit cap{static_cast<rlim_t>(limits.file_size), static_cast<rlim_t>(limits.file_size)};
      setrlimit(RLIMIT_FSIZE, &cap);
    }
    if (limits.unprivileged && running_as_root()) {
      // The user goes last: after setuid the process may no longer change its groups.
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  LimitedRun run;
  int wstatus = 0;
  rusage usage{};
  // Counts only the sleeps: a limit of 2 seconds allows 200 of them before the kill.
  for (unsigned waited_ms = 0;; waited_ms += 10) {
    pid_t done = wait4(pid, &wstatus, WNOHANG, &usage);
    if (done == pid) break;
    if (waited_ms >= limits.seconds * 1000) {
      kill(pid, SIGKILL);
      wait4(pid, &wstatus, 0, &usage);
      break;
    }
    usleep(10 * 1000);
  }
  // A run killed at the time limit gives 128 + 9 = 137.
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.output = read_bytes(out_path);
  run.peak_kb = usage.ru_maxrss;
  fs::remove(in_path);
  fs::remove(out_path);
  return run;
}
