// Terminal runs one command in a pseudo-terminal and renders everything it writes
// with a real terminal emulator (libvterm, UTF-8, xterm-like), so a test can check
// the screen as a user would see it, send keys, resize the window and check that
// the program left the terminal's modes as it found them.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Terminal {
 public:
  // Rows and columns are 1-based throughout, as in the escape sequences.
  struct Position {
    int row;
    int col;
    bool operator==(const Position&) const = default;
  };

  explicit Terminal(int rows = 24, int cols = 80);
  ~Terminal();  // kills and reaps the child if it still runs
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // A terminal set for East Asian widths, as xterm -cjk_width is: the characters
  // of ambiguous width (※ ○ → … ① α Д) take two columns, in the cells and in the
  // cursor position it reports. Call before start.
  void draw_ambiguous_wide() { ambiguous_wide_ = true; }
  // A terminal that answers no query, not even for the cursor position.
  void answer_no_queries() { answers_ = false; }

  // Runs "/bin/sh -c command_line" on a fresh pty, never an interactive shell, so
  // nothing repairs the terminal behind the program's back. The environment holds
  // PATH and HOME from ours, TERM=xterm-256color, and then `env` ("NAME=value",
  // replacing a name already there). An empty cwd stays in ours. Start the command
  // line with "exec " so that the program itself is the child: then signal() and
  // exit_status() reach it rather than the shell. Call once.
  void start(const std::string& command_line, const std::vector<std::string>& env = {},
             const std::string& cwd = "");

  // Keys, as the bytes a terminal sends: "\x1b[A" for Up, "\r" for Enter.
  void send(std::string_view bytes);
  // Sent to the child's pid: the program itself under "exec", else the shell.
  void signal(int sig);
  // Sent to the terminal's foreground process group, as the terminal sends its
  // own; false when it has none.
  bool signal_foreground(int sig);
  // The child gets SIGWINCH; output that arrived before is drawn at the old size.
  void resize(int rows, int cols);
  // Closes the terminal, as closing its window does: the system hangs the pty up,
  // sends the program SIGHUP, and its reads and writes fail from then on. Output
  // that arrived before is taken in first; afterwards the modes can no longer be
  // read, and exit_status() and wait_exit() still work.
  void hang_up();

  // Each reads the program's output until the condition holds and says whether it
  // did before the timeout. Output is taken in only by these calls, by resize,
  // and by send while the program is too busy writing to take keys. The default
  // timeouts are long, for a loaded machine and the sanitizer build: they cost
  // time only when what is awaited never comes.
  static constexpr int kPatienceMs = 15000;
  bool wait_for(const std::function<bool()>& condition, int timeout_ms = kPatienceMs);
  bool wait_for_text(std::string_view utf8, int timeout_ms = kPatienceMs);  // within one row
  // True once no output has come for quiet_ms, or the pty has closed: for a key
  // that should change nothing. False when output kept coming until the timeout.
  bool wait_quiet(int quiet_ms = 150, int timeout_ms = 5000);
  // Reaps the child and reads what it left in the pty.
  bool wait_exit(int timeout_ms = kPatienceMs);

  // The child's status as a shell would report it: the exit code, or 128 plus the
  // signal's number when a signal ended it; -1 while it runs.
  int exit_status() const { return exit_status_; }
  pid_t pid() const { return pid_; }

  // Every byte the child wrote, in order.
  const std::string& output() const { return output_; }

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // The row as UTF-8: empty cells as blanks, a wide character once, trailing
  // blanks dropped.
  std::string row(int r) const;
  // All rows joined with "\n", for failure messages.
  std::string screen() const;
  // The cell's character as UTF-8: " " when empty, "" on the right half of a wide
  // character.
  std::string text_at(int r, int c) const;
  bool reverse_at(int r, int c) const;
  // The foreground's palette index (1 red, 3 yellow, ...), -1 for the default
  // colour, -2 for a direct RGB colour.
  int fg_index(int r, int c) const;
  Position cursor() const;
  // Lines that went off the top of the main screen, by scrolling or by a resize
  // that took rows away. Scrolling on the alternate screen is not counted.
  int scrolled_lines() const { return scrolled_lines_; }

  // After the child has ended: whether the pty's modes are those it had before
  // start. termios_difference() names each field that changed, "" when none did.
  bool termios_restored() const { return termios_difference().empty(); }
  std::string termios_difference() const;

 private:
  bool pump(int wait_ms);
  void drain();
  void feed(const char* bytes, size_t n);
  bool reap();
  VTermScreenCell cell(int r, int c) const;
  static int on_pushline(int cols, const VTermScreenCell* cells, void* user);
  static void on_vterm_output(const char* bytes, size_t len, void* user);

  int rows_;
  int cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool pty_closed_ = false;  // the last slave descriptor is gone: EIO on read
  bool hung_up_ = false;     // hang_up() closed the master
  int exit_status_ = -1;
  int scrolled_lines_ = 0;
  bool ambiguous_wide_ = false;
  bool answers_ = true;
  std::string utf8_pending_;  // a character's first bytes, its rest not yet read
  termios before_{};
  std::string output_;
};

// Every row of the screen, top to bottom.
std::vector<std::string> screen_rows(const Terminal& t);

// The row below the title that begins in reverse video, the highlight: 0 for none.
int highlighted_row(const Terminal& t);
