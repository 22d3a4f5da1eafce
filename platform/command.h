// run_command runs one command line through the shell, as the editor setting
// gives it, and returns only when no process of it is left: not the shell, nor
// an editor that outlives its shell. Meanwhile the command is the terminal's
// foreground job, as a job-control shell runs one: it has the terminal as it
// was before the screens took it, on a cleared screen, and gets the terminal's
// signals (Ctrl-C, Ctrl-\, Ctrl-Z, a hangup) alone; Ctrl-Z stops this program
// with it, and `fg` continues both. The shell finds programs in zeb's own
// directory first. When the shell cannot run the command at all, its message
// stays on the screen until a key is pressed.
#pragma once

#include <string>

// The shell's wait status, or -1 when nothing ran. A command line that is empty
// or begins with a blank names no program (it comes from an empty editor
// setting): nothing happens at all, the terminal is not even handed over.
// SIGTERM or SIGHUP meanwhile is passed on to the command, which is then waited
// for to its end; the program then ends as the signal asks (EndRequest, as a key
// wait throws it), and so without a wait at all when the signal came before.
// Once the editor itself has ended, what it left in its group is waited for
// with a word on the screen, until Ctrl-C, or a signal that ends the program,
// ends the wait and leaves it running: `left_running` then says so, for the
// caller to keep the file the editor was given.
int run_command(const std::string& command_line, bool* left_running = nullptr);

// Sets `name` to `value` in this program's environment, which every command run
// from then on inherits.
void export_to_commands(const std::string& name, const std::string& value);
