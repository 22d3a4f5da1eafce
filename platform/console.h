// The console: everything the user sees goes out through here and every key comes
// in through here. While a screen is up (RedrawScope) its output is built whole
// and goes out in one write before the program waits for a key, hands the
// terminal to another program, stops or ends; before the first screen each line
// goes out as it is written, since work follows it. Text is Shift-JIS inside the
// program; on a terminal whose locale has another character set it is converted
// on the way out, each byte keeping its one column. Behind it, by concern:
// console.cc (output, raw mode, the window's size), redraw.cc (the RedrawScope
// stack and the notice of a window too small), console_signals.cc (signals and
// the program's life on the terminal) and key_input.cc (keys).
#pragma once

#include <functional>
#include <string_view>

#include "platform/keys.h"

// Thrown where the program must end as a normal end would: a terminating signal
// (status 128 + its number), the end of key input (status 0), or no terminal to
// read keys from (status 1, with a message). The driver catches it, so that
// unwinding closes every open file before the index files are deleted, and writes
// the message after its last clear of the screen.
struct EndRequest {
  int status;
  std::string_view message = {};
};

// The terminal the keys come from: standard input when it is one, else the
// controlling terminal, as a pager does when the text is piped in; -1 when there
// is none. Opened once and kept for the whole run.
int console_key_terminal();

// Reads the locale's character set, keeps the terminal's modes to put back and
// catches the terminating signals. Called first thing; the descriptors are the
// console's input and output. Calling it again starts the console afresh (the
// tests put it on one pseudo-terminal after another). A fault that ends the
// program at once (std::terminate) still puts the terminal back.
void console_init(int in_fd = 0, int out_fd = 1);

// The program's own texts and escape sequences: control bytes pass as they are,
// the Shift-JIS is converted as text's is.
void console_write(std::string_view bytes);
// Text from the log, the records or the settings: no control byte in it reaches
// the terminal; each shows as one placeholder column, a TAB as one blank.
void console_write_text(std::string_view bytes);

// The window erased and the cursor at its top left, where whatever follows is
// written: terminals of today erase without moving the cursor.
inline constexpr std::string_view kClearScreen = "\x1b[2J\x1b[H";

// Whether the keys come from a terminal, as the screens need: a pipe or a file
// would hand the program bytes that no user typed.
bool console_has_terminal();
// The descriptor the keys come from, for a program that takes over the terminal.
int console_input();

// Raw keys: no echo, no line buffering, Enter as 0x0D; Ctrl-C and Ctrl-Z still
// raise their signals. Called right after console_init, so that a key typed at
// any moment, also while the log is indexed, arrives as the key it is. From here
// on Ctrl-Z stops the program with the terminal put back (and the screen cleared
// while a screen is up), and a return from suspension or a window resize draws
// the screen again. Keys typed while the terminal was the shell's, just before
// the stop or just after it, are kept as keys, Enter as Enter. Calling it again
// changes nothing.
void console_start();
// Writes what a screen held, then puts the terminal back exactly as it was at
// console_init; safe to call any number of times, before console_start too. Also
// run at exit.
void console_restore();
// Around a program that takes over the terminal (the editor): the terminal as it
// was before the program started, with Ctrl-Z left to that program; then raw
// again. Nothing is drawn again meanwhile, nor for what happened meanwhile: the
// caller draws its screen after the program anyway. A word written meanwhile
// goes out at once, as the other program's own do.
void console_pause();
void console_resume();

// The terminal's number of rows or columns, or 0 when it does not say.
int console_rows();
int console_columns();

// From here on a window narrower than `columns` shows no screen: the console
// shows `notice` (the program's own text, cut into rows that fit) in its place,
// holds back every key but the ones that end the program from the screen on top
// (RedrawScope), and draws the screens again as soon as the window is wide enough,
// then hands them the keys it held back. A window lower than a screen needs
// (RedrawScope's rows) is dealt with in the same way.
void console_need_columns(int columns, std::string_view notice);

// Under a UTF-8 locale, asks the terminal whether it draws the characters of East
// Asian ambiguous width (※ ○ → … α Д) two columns wide: one of them is written at
// the start of the window's last row (empty, below the program's lines), the
// terminal is asked where the cursor went, and the row is erased again, the
// cursor back where it was. Waits 200 ms for the answer, and for the rest of one
// begun by then; a terminal that gives none is taken to draw them one column
// wide. Only a report of the last row and of column 2 or 3 is the answer: one
// that a key sends (Ctrl-F3, ESC [ 1 ; 5 R) stays a key. Any other locale, and
// input that is no terminal, give false with nothing written. Keys typed
// meanwhile stay for the key reader. Only after console_start, in raw mode, so
// that the answer is read unechoed.
bool console_probe_ambiguous_wide();
// Under a UTF-8 locale, for a terminal that draws those characters two columns
// wide: they are sent without the blank that fills their second column on others.
// Under any other locale it changes nothing.
void console_set_ambiguous_wide(bool wide);

// The next key, as it comes (no lower-casing): a byte, or one of the named keys
// of keys.h. Escape sequences never arrive as ESC: the cursor keys come as the
// keypad digits they stand on (Up 8, Down 2, Left 4, Right 6), Page Up, Page
// Down, Home and End as their named keys, and every other sequence, and ESC with
// a key (Alt), is dropped; a lone ESC comes once no byte has followed it for a
// moment (a longer one in the second after an unanswered question of the width,
// whose answer may still come). While a screen is up, the signals that came
// meanwhile are acted on here, and only here. Throws EndRequest as described
// above.
Key console_read_key();

// Throws EndRequest when a terminating signal has arrived; for long phases that
// wait for no key, on the thread that takes the signals. While no screen is up,
// Ctrl-Z and a return from it are acted on here too.
void console_check_signals();
// Whether a terminating signal has arrived: for the threads that take no signal,
// which stop their work on it. One load of memory, safe on any thread.
bool console_ending();
// Sleeps until `fd` can be read (or has ended), for a phase that waits on a stream
// rather than on keys; a terminating signal meanwhile throws EndRequest.
void console_wait_readable(int fd);

// While a FileLimitScope lives, a write beyond the file-size limit (ulimit -f)
// fails as a full disk does rather than ending the program at once, so that a
// writer can take back what it had begun and end the usual way, the terminal
// put back.
class FileLimitScope {
 public:
  FileLimitScope();
  ~FileLimitScope();
  FileLimitScope(const FileLimitScope&) = delete;
  FileLimitScope& operator=(const FileLimitScope&) = delete;

 private:
  void (*saved_)(int);
};

// The rows a screen needs, and the notice that stands in its place in a lower
// window (the program's own text).
struct RowsNeeded {
  int rows = 0;
  std::string_view notice = {};
};

// While a RedrawScope lives, a window resize or a return from suspension draws the
// screen again with its function: the innermost scope that is not an overlay, then
// each overlay (the dialog) opened after it, in order. `ending_keys` are the bytes
// of the keys that end the program from this screen, the only ones that act while
// the window is too small for it (console_need_columns). In a window lower than
// any of the screens drawn needs, the first such one's notice stands in their
// place, and nothing is drawn that could scroll.
class RedrawScope {
 public:
  RedrawScope(std::function<void()> draw, bool overlay = false, std::string_view ending_keys = {},
              RowsNeeded rows = {});
  ~RedrawScope();
  // The screen drawn now with its function; in a window too small, the notice,
  // and the screens once the window is big enough.
  void draw() const;
  RedrawScope(const RedrawScope&) = delete;
  RedrawScope& operator=(const RedrawScope&) = delete;
};
