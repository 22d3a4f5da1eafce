// The console: everything the user sees goes out through here and every key comes
// in through here. Output is written at once, never held back. Text is Shift-JIS
// inside the program; on a terminal whose locale has another character set it is
// converted on the way out, each byte keeping its one column.
#pragma once

#include <functional>
#include <string_view>

// Thrown where the program must end as a normal end would: a terminating signal
// (status 128 + its number) or the end of key input (status 0). The driver catches
// it, so that unwinding closes every open file before the index files are deleted.
struct EndRequest {
  int status;
};

// Reads the locale's character set and catches the terminating signals. Called
// once, first thing; the descriptors are the console's input and output.
void console_init(int in_fd = 0, int out_fd = 1);

// The program's own texts and escape sequences.
void console_write(std::string_view bytes);
// Text from the log, the records or the settings: no control byte in it reaches
// the terminal; each shows as one placeholder column, a TAB as one blank.
void console_write_text(std::string_view bytes);

// Raw keys for the screens: no echo, no line buffering, Enter as 0x0D.
void console_start();
// Puts the terminal back exactly as it was at console_init; safe to call twice.
void console_restore();
// Around a program that takes over the terminal (the editor): the terminal as it
// was before the program started, then raw again.
void console_pause();
void console_resume();

// The terminal's number of rows, or 0 when it does not say.
int console_rows();

// The next key as one byte. Escape sequences never arrive as ESC: the cursor keys
// come as the keypad digits they stand on (Up 8, Down 2, Left 4, Right 6) and every
// other sequence is dropped. Throws EndRequest as described above.
unsigned char console_read_byte();

// Throws EndRequest when a terminating signal has arrived; for long phases that
// wait for no key.
void console_check_signals();

// While a RedrawScope lives, a window resize or a return from suspension draws the
// screen again with its function. An overlay (the dialog) is drawn after the
// screen below it.
class RedrawScope {
 public:
  RedrawScope(std::function<void()> draw, bool overlay = false);
  ~RedrawScope();
  RedrawScope(const RedrawScope&) = delete;
  RedrawScope& operator=(const RedrawScope&) = delete;
};
