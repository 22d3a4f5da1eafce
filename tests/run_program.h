// Runs the built program to its end with the given arguments, in the current
// directory, its keys read from `input` and everything it writes collected.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;  // exit status, or 128 + the signal that ended it
  std::string output;
};

// `env` entries are added to the environment (LC_ALL=C unless one is given).
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& input = "", const std::vector<std::string>& env = {});

// Puts a copy of the built program into `dir` with the settings file `cfg` beside
// it (the program reads its settings from its own directory), and gives its path.
std::string install_zeb(const std::string& dir, const std::string& cfg);

inline ProgramRun run_zeb(const std::vector<std::string>& args, const std::string& input = "") {
  return run_program(ZEB_BINARY, args, input);
}
