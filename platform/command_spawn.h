// The shell started for a command line. Private to run_command: command_job.cc
// includes it, and nothing else does.
#pragma once

#include <sys/types.h>

#include <string>

// The shell, "sh -c" and the command line, with every signal at its default, the
// keys on standard input, and the program's own directory first on PATH; the
// terminal handed over to a process group of its own when `terminal` is one.
// -1 when it cannot start.
pid_t command_spawn_shell(const std::string& command_line, int terminal);
