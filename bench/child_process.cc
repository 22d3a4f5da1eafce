/*
 * Runs a command as a child process and collects its exit status, times and peak memory.
 * start_command forks and returns at once; the caller then passes the pid and start time to reap,
 * which blocks until the child ends. Run.seconds is left at zero for the caller to fill.
 */
#include "bench/child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "bench/bench_note.h"
#include "bench/seconds.h"

namespace {

double cpu_seconds(const rusage& usage) {
  auto seconds = [](const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A child killed by SIGKILL, signal 9, gives 137.
int exit_status(int wstatus) { return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus); }

}  // namespace

Child start_command(const std::vector<std::string>& command, const std::filesystem::path& in,
                    const std::filesystem::path& out, const std::filesystem::path& cwd, const Setting& setting) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  Child child;
  child.started = now();
  child.pid = fork();
  if (child.pid == 0) {
    int from = ::open(in.c_str(), O_RDONLY);
    int to = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Both files are opened before the change of directory, so relative paths mean what they mean
    // to the parent.
    if (from < 0 || to < 0 || chdir(cwd.c_str()) != 0) _exit(127);
    dup2(from, 0);
    dup2(to, 1);
    enter(setting);
    setenv("LC_ALL", "C", 1);
    execvp(argv[0], argv.data());
    // Reached only if execvp fails; _exit keeps the child from flushing stdio buffers copied from
    // the parent.
    _exit(127);
  }
  if (child.pid < 0) die("cannot fork: %s", std::strerror(errno));
  return child;
}

Run reap(pid_t pid, double started, const char* what) {
  int wstatus = 0;
  rusage usage{};
  if (wait4(pid, &wstatus, 0, &usage) != pid) die("lost %s", what);
  Run run;
  run.lifetime = now() - started;
  run.cpu_seconds = cpu_seconds(usage);
  run.max_rss_kib = usage.ru_maxrss;
  run.status = exit_status(wstatus);
  return run;
}
