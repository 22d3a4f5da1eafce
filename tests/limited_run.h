// Runs the built program under the limits a fault test needs: as an unprivileged
// user (the tests run as root, whom file permissions do not stop), with a cap on
// the size of the files it writes, and with a time limit, so that a program that
// hangs fails the test instead of holding it up. Reports its peak memory too.
#pragma once

#include <string>
#include <vector>

#include "tests/run_program.h"

struct RunLimits {
  bool unprivileged = false;  // as nobody (uid 65534) when we are root
  long file_size = -1;        // RLIMIT_FSIZE in bytes, SIGXFSZ ignored; -1 for none
  unsigned seconds = 60;      // SIGKILL after this long
};

struct LimitedRun {
  int status = -1;  // exit status, or 128 + the signal that ended it
  std::string output;
  long peak_kb = 0;  // ru_maxrss of the program
};

LimitedRun run_limited(const std::string& program, const std::vector<std::string>& args,
                       const RunLimits& limits, const std::string& input = "");

// The user run_limited runs as with `unprivileged`, and the command prefix that runs
// a command line as that user in a Terminal ("" when we are not root: then our own
// permissions already make the faults real).
bool running_as_root();
std::string unprivileged_prefix();
constexpr unsigned kNobody = 65534;
