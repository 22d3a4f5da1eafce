// The values the console's own files share, and what console.cc does for the
// others. Private to the console: console.cc, redraw.cc, console_signals.cc and
// key_input.cc include it, and nothing else does; the rest of the program calls
// console.h alone. Calls among those files run one way: each calls only those
// after it in key_input.cc, console_signals.cc, redraw.cc, console.cc.
#pragma once

#include <sys/ioctl.h>

#include <cstddef>
#include <string>
#include <string_view>

// Bytes kept for the key reader, and keys held back for a screen: as many as a
// terminal's own input buffer holds; any more are dropped, as there.
inline constexpr size_t kKeptMax = 4096;

// The console's input and output, as console_init was given them.
inline int console_in = 0;
inline int console_out = 1;
inline bool console_in_is_terminal = false;
inline bool console_raw_on = false;
// Another program has the terminal: nothing is drawn again meanwhile, and
// nothing written is held.
inline bool console_paused = false;
// A screen is up: what is written is held, and goes out in one write at the next
// key wait, pause, stop or end (console_flush), so that a slow line never shows
// a screen in pieces. Before the first screen every line goes out at once, as
// work follows it.
inline bool console_holding = false;
// Bytes for the key reader before any it reads: read ahead by it and given back,
// read while the terminal was asked how wide it draws, or taken out of the
// terminal around a stop, so that the shell cannot read them.
inline std::string console_pushed;
// Until then an answer to the width question may still come: the bytes of a
// sequence may lie further apart.
inline long console_late_answer_until = 0;

// ---- console.cc's, for the files above it ---------------------------------

// The console afresh on these descriptors: the locale's character set read, the
// terminal's modes kept to put back, raw mode off.
void console_open(int in_fd, int out_fd);
// Every byte out, unconverted.
void console_write_all(std::string_view bytes);
// Converted for the locale; `trusted` bytes are the program's own, whose
// control bytes pass. Held while console_holding, else written at once.
void console_put(std::string_view bytes, bool trusted);
// Everything held, out in one write.
void console_flush();
// The raw-mode twins: no echo, no line buffering; back to the modes kept.
void console_raw_enter();
void console_raw_leave();
// The window's size as the terminal says it, all zero where it says nothing.
winsize console_size();
// The locale is UTF-8, so that the width of ambiguous characters matters.
bool console_utf8();
// Whatever the terminal holds for the program now, without waiting, kept for the
// key reader. `cooked`: typed while the terminal was in the shell's modes, where
// Enter arrives as a line feed (which no screen takes, and no key sends in raw
// mode but Ctrl-J, which means nothing either).
void console_take_typed(bool cooked);
