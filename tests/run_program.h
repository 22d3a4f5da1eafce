// Runs the built program to its end with the given arguments, in the current
// directory, and collects everything it writes to standard output, byte for byte.
// Its standard input is a pseudo-terminal of its own, its controlling terminal,
// on which `input` is typed once the program has put it in raw mode (a CR typed
// earlier would reach it as LF); so `input` must end the program itself.
#pragma once

#include <string>
#include <vector>

// What a fault test may need: as an unprivileged user (the tests run as root,
// whom file permissions do not stop), a cap on the size of the files it writes,
// and a time limit, so that a program that hangs fails the test instead of
// holding it up.
struct RunLimits {
  bool unprivileged = false;  // as nobody (uid 65534) when we are root; with `processes`, a user of its own
  long file_size = -1;        // RLIMIT_FSIZE in bytes, SIGXFSZ ignored; -1 for none
  unsigned seconds = 120;     // SIGKILL after this long
  bool no_terminal = false;   // no terminal at all: standard input the bytes of `input`
  long processes = -1;        // RLIMIT_NPROC: 1 leaves the program no thread to make
};

struct ProgramRun {
  int status = -1;  // exit status, or 128 + the signal that ended it
  std::string output;
  long peak_kb = 0;  // ru_maxrss of the program
};

// `env` entries are added to the environment (LC_ALL=C unless one is given).
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& input = "", const std::vector<std::string>& env = {},
                       const RunLimits& limits = {});

// Puts a copy of the built program into `dir` with the settings file `cfg` and the
// editing helper beside it (the program reads its settings from its own directory
// and finds its helpers there), and gives its path.
std::string install_zeb(const std::string& dir, const std::string& cfg);

// The editing helper, as the build puts it beside the built program.
std::string zeb_edit_program();

inline ProgramRun run_zeb(const std::vector<std::string>& args, const std::string& input = "") {
  return run_program(ZEB_BINARY, args, input);
}

// The user `unprivileged` runs as, and the command prefix that runs a command
// line as that user in a Terminal ("" when we are not root: then our own
// permissions already make the faults real).
constexpr unsigned kNobody = 65534;
bool running_as_root();
std::string unprivileged_prefix();
