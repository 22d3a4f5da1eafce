// The benchmarks' messages on standard error, each under the program's name.
// die ends the run, and first kills the child it was waiting for, so that no
// zeb is left running on a pseudo-terminal that nobody reads.
#pragma once

#include <sys/types.h>

void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void die(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The child that die kills; -1 for none.
void set_live_child(pid_t pid);
