/*
 * Prints messages to standard error and keeps the list of child processes that a fatal end must
 * kill. die works through that list before it prints, then exits with status 1.
 */
#include "bench/bench_note.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::vector<pid_t> live_children;

void vnote(const char* format, va_list args) {
  std::fprintf(stderr, "%s: ", program_invocation_short_name);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

}  // namespace

void note(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vnote(format, args);
  va_end(args);
}

void die(const char* format, ...) {
  for (pid_t child : live_children) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  va_list args;
  va_start(args, format);
  vnote(format, args);
  va_end(args);
  std::exit(1);
}

void add_live_child(pid_t pid) { live_children.push_back(pid); }

// The system may give a reaped pid to another process, which die would then kill if the pid were
// still listed.
void drop_live_child(pid_t pid) { std::erase(live_children, pid); }
