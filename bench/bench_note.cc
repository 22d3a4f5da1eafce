#include "bench/bench_note.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

pid_t live_child = -1;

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
  if (live_child > 0) {
    kill(live_child, SIGKILL);
    waitpid(live_child, nullptr, 0);
  }
  va_list args;
  va_start(args, format);
  vnote(format, args);
  va_end(args);
  std::exit(1);
}

void set_live_child(pid_t pid) { live_child = pid; }
