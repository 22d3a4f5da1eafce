// run_command runs one command line through the shell, as the editor setting
// gives it, and returns only when the shell, and so the program it started, has
// ended. Meanwhile that program has the terminal as it was before the screens
// took it, on a cleared screen, and a Ctrl-C in it reaches it alone. The shell
// finds programs in zeb's own directory first. When the shell cannot run the
// command at all, its message stays on the screen until a key is pressed.
#pragma once

#include <string>

// The shell's wait status, or -1 when nothing ran. A command line that is empty
// or begins with a blank names no program (it comes from an empty editor
// setting): nothing happens at all, the terminal is not even handed over.
int run_command(const std::string& command_line);
