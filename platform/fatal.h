// The one way a phase that cannot go on ends the program: its message goes to the
// console, the terminal is put back as it was, and the status is 1. No file is
// deleted, so the index files made so far stay for the user to see.
#pragma once

#include <string_view>

[[noreturn]] void fatal_end(std::string_view message);
