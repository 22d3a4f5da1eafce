// The program's own path, from which it finds its settings file.
#pragma once

#include <string>

// The path of the running program file; argv[0] when the system does not say.
std::string program_path(const char* argv0);
