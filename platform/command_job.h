// The command as the terminal's foreground job, and the wait for it. Private to
// run_command: command.cc includes it, and nothing else does.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <csignal>
#include <string>

// What runs the command line: the shell and whatever it starts, in a process
// group of its own that has the terminal, as a job-control shell runs its
// foreground job; or, where the terminal cannot be handed over, in this
// process's own group.
struct CommandJob {
  pid_t shell = -1;
  pid_t group = -1;      // the processes waited for
  int terminal = -1;     // the terminal handed over, -1 when it was not
  termios before{};      // the terminal's modes as the job got them
  bool in_front = false;  // the job is the terminal's foreground now
  // The wait was ended by Ctrl-C once the editor had ended: what it left in
  // its group may still run, and still write the file it was given.
  bool left_running = false;
};

// The wait takes SIGCHLD, the signals that end the program, SIGINT and SIGTSTP
// itself, blocked from before the command starts, so that none comes between a
// look at the command's processes and the sleep that follows. SIGINT stays
// ignored, as run_command has it: blocked, the system keeps it for the wait all
// the same, and one the wait does not take is dropped once it is unblocked. SIGTTOU is blocked too: this
// process sets the terminal's modes and its foreground while it is in the
// background. SIGCHLD is at its default meanwhile: ignored, as a parent may
// leave it, children would vanish without a word, and no stop would be told.
class CommandWaitSignals {
 public:
  CommandWaitSignals();
  // The signals that came meanwhile reach the console's handlers here, as if
  // they had only now arrived; the one the wait took is sent again.
  ~CommandWaitSignals();
  CommandWaitSignals(const CommandWaitSignals&) = delete;
  CommandWaitSignals& operator=(const CommandWaitSignals&) = delete;

  // Sleeps until a child changes or a signal comes, or for `most_ms` at most
  // when that is not negative; gives SIGTSTP, SIGINT, SIGTERM or SIGHUP as it
  // came, else 0. The first of the signals that end the program is the one
  // sent again.
  int next(long most_ms = -1);
  // A signal that ends the program has been taken, by the wait or before it.
  bool ending_taken() const;
  // A signal that ends the program has come: taken by the wait, by the
  // console's handler before the wait blocked it, or not yet.
  bool ending_pending() const;

 private:
  struct sigaction child_was_ {};
  sigset_t waited_;
  sigset_t before_;
  int ending_ = 0;
};

// Starts the job: on the terminal handed over where it can be, else as today's
// shells without job control do, in this process's group. Its shell is -1 when
// it could not start.
CommandJob command_job_start(const std::string& command_line);

// Waits until no process of the job is left, not only the shell: an editor
// that outlives its shell, killed by a Ctrl-\ that the editor itself takes,
// still holds the user's text. Meanwhile a stop of the job stops this process
// too, and the signals for this process go on to the job. Once the editor
// itself has ended, what it left in its group (a process that ignores Ctrl-C)
// is waited for with a word on the screen and the terminal taken back, so that
// Ctrl-C ends the wait (left_running) and leaves those processes be; a signal
// that ends the program ends it too, passed on to them. Whatever runs, a second
// such signal ends the wait at once. Gives the shell's wait status.
int command_job_wait(CommandJob& job, CommandWaitSignals& signals);

// The terminal back to this process's group.
void command_job_take_terminal(CommandJob& job);
