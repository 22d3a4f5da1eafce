// The screens' shared vocabulary: the escape sequences every screen draws with,
// the key reader, and the fixed-width fields of the list lines. Widths count
// Shift-JIS bytes, one column each.
#pragma once

#include <string>
#include <string_view>

#include "platform/keys.h"

void clear_screen();
void move_cursor(int row, int column);
void reverse_video();
void red_text();
void yellow_text();
void reset_attributes();

// One key, A to Z lower-cased, so every letter acts the same with Shift or Caps
// Lock: a byte, or one of the named keys (kKeyPageDown...) above the bytes.
Key read_key();

constexpr unsigned char kEnter = 0x0D;
constexpr unsigned char kEscape = 0x1B;

// In a window narrower than the screens' 80 columns a notice in their place, and
// characters of ambiguous width drawn as the setting says or the terminal
// answers. Called once, just before the first screen, the keys raw since the
// program's start; without a terminal to read keys from, the program ends there.
void start_screens();

// The last row the lists and the pager use, worked out at every page drawn:
// vsize within the terminal's rows as they are now, 2 at least. vsize itself
// stays as the user set it, so a window made lower and then taller again gets
// its rows back.
int last_row();

// A text in exactly `width` bytes: cut after its width-th byte, or filled with
// blanks on the right (a "%-N.Ns" field).
std::string fixed_width(std::string_view text, size_t width);
