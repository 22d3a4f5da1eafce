// time_command times a whole process from outside: from before its fork until
// it is reaped, with the CPU time and the peak memory it took.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/cpu_settings.h"

// Runs a command in `cwd` on the setting's CPUs under the C locale, its input
// empty and its output to `out`: a real file, for GNU grep stops at its first
// match when it writes to /dev/null. A command that fails ends the benchmark.
Run time_command(const std::vector<std::string>& command, const std::filesystem::path& cwd,
                 const std::filesystem::path& out, const Setting& setting);
