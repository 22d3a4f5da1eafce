// The benchmarks' messages on standard error, each under the program's name.
// die ends the run, and first kills the children it was waiting for, so that no
// zeb is left running on a pseudo-terminal that nobody reads.
#pragma once

#include <sys/types.h>

void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void die(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The children that die kills: each added when started, dropped when reaped.
void add_live_child(pid_t pid);
void drop_live_child(pid_t pid);
