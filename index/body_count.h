// The body count's hot loop, which LogReader::count_body runs first: a log holds millions of body lines,
// nearly all of them plain. This walks them where they lie in the log's bytes, a
// 64-byte block at a time, and leaves the rest (a line that is not plain, one of
// 4 KiB or more, one that does not end within the bytes) to the reader's slower
// ways, which count the same.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/screen_line_reader.h"

// The longest line counted where it lies, its line end not included: the log
// reader's view of the buffer holds a line this long and its CR LF.
inline constexpr size_t kLongestLine = 4096;

struct BodyLines {
  size_t taken = 0;    // bytes counted
  int counted = 0;     // screen lines among them
  bool ended = false;  // a piece that begins with "=== " stands right after them
};

// Counts the screen lines at the front of `bytes`, which begins a line for the
// reader (nothing is carried), for as long as the lines end with a line feed
// (after at most one CR) and hold no CR, 0x1A or NUL: for such lines the bytes
// are the text. Stops before the first piece that begins with "=== ". The reader
// is left as it would be, but for the length of a piece before that was not a
// full 80 bytes, which no count looks at.
BodyLines count_body_lines(std::string_view bytes, ScreenLineReader& reader);
