// ScreenLineReader cuts a text file into pieces of at most 80 bytes, one screen
// row each, never splitting a double-byte character, and says which pieces count
// as screen lines. The scanner's line count, the pager and the quote writer all cut
// and count with it, so that they agree on every article.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class File;

constexpr size_t kPieceWidth = 80;

struct ScreenLineReader {
  uint8_t carried = 0;           // lead byte taken off the previous piece, 0 for none
  uint16_t previous_length = 0;  // that piece's length as read, before the carry
};

struct Piece {
  char bytes[kPieceWidth + 1];
  size_t length = 0;
  bool counts = false;
  std::string_view text() const { return {bytes, length}; }
};

void begin(ScreenLineReader& reader);

// Reads the next piece from the file's position; false at the end of the text,
// where a byte still carried is dropped. `limit` caps the bytes taken from the
// file, for a reader that must stop at a place inside a line.
bool read_screen_line(ScreenLineReader& reader, File& file, Piece& piece, size_t limit = kPieceWidth);
