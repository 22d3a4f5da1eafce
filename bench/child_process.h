// The benchmarks' children: a command started with its input and output
// redirected, in a directory of its own, on a setting's CPUs and under the C
// locale; and, once it has ended, what it cost.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/cpu_settings.h"

struct Child {
  pid_t pid = -1;
  double started = 0;  // the moment before the fork
};

// A child's end and its cost.
struct Run {
  double seconds = 0;      // what the measure times
  double lifetime = 0;     // from before the fork until it was reaped
  double cpu_seconds = 0;  // user and system time of the process and its threads
  long max_rss_kib = 0;    // ru_maxrss of the process
  int status = -1;         // exit status, or 128 + the signal that ended it
};

// `command` found on the PATH, its input read from `in` and its output written
// to `out`, in `cwd`; a child that cannot be set up so ends with status 127.
Child start_command(const std::vector<std::string>& command, const std::filesystem::path& in,
                    const std::filesystem::path& out, const std::filesystem::path& cwd, const Setting& setting);

// Waits for the child to end; `what` names it if it is lost.
Run reap(pid_t pid, double started, const char* what);
