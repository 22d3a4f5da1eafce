// ScreenLineReader cuts a text file into pieces of at most 80 bytes, one screen
// row each, never splitting a double-byte character, and says which pieces count
// as screen lines. The scanner's line count, the pager and the quote writer all cut
// and count with it, so that they agree on every article.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/sjis.h"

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

// The screen-line rule, for every reader that cuts or counts pieces. A lone line
// feed right after a piece of a full 80 bytes is the end of that piece's line,
// not a screen line of its own: `lone_line_feed` is whether the piece is its line
// feed and nothing else (no byte carried into it), `previous_length` the length
// of the piece before as read.
constexpr bool piece_counts(bool lone_line_feed, size_t previous_length) {
  return !(lone_line_feed && previous_length == kPieceWidth);
}

// A piece of 80 bytes ending in a lead byte carries that byte on to the next
// piece, so that no double-byte character is split between two rows.
inline bool carries_last_byte(std::string_view piece) {
  return piece.size() == kPieceWidth && is_lead_at(piece, kPieceWidth - 1);
}

// Reads the next piece from the file's position; false at the end of the text,
// where a byte still carried is dropped. `limit` caps the bytes taken from the
// file, for a reader that must stop at a place inside a line.
bool read_screen_line(ScreenLineReader& reader, File& file, Piece& piece, size_t limit = kPieceWidth);

// The same cut for a line that lies whole in memory, for the scanner's hot path:
// `line` is the text from the reader's place up to its line feed, which is not in
// it and counts as the byte after it. Each piece read_screen_line would read goes
// to each(text, counts, at): its bytes without the line feed, whether it counts,
// and the offset in `line` at which its read begins; `each` returns false to
// stop before that piece is taken, and the result is then that offset. Otherwise
// the result is line.size() + 1, the whole line taken.
template <typename Each>
size_t cut_line(ScreenLineReader& reader, std::string_view line, Each each) {
  const size_t end = line.size() + 1;
  size_t at = 0;
  char joined[kPieceWidth];
  while (at < end) {
    size_t carry = reader.carried != 0 ? 1 : 0;
    size_t room = kPieceWidth - carry;
    size_t take = end - at < room ? end - at : room;
    size_t length = carry + take;
    size_t text_bytes = take - (at + take == end ? 1 : 0);  // the line feed is no text byte
    std::string_view text(line.data() + at, text_bytes);
    if (carry != 0) {
      joined[0] = static_cast<char>(reader.carried);
      std::memcpy(joined + 1, line.data() + at, text_bytes);
      text = std::string_view(joined, 1 + text_bytes);
    }
    bool counts = piece_counts(text.empty(), reader.previous_length);
    bool carry_out = carries_last_byte(text);
    if (carry_out) text.remove_suffix(1);
    if (!each(text, counts, at)) return at;
    reader.previous_length = static_cast<uint16_t>(length);
    reader.carried = carry_out ? static_cast<uint8_t>(text.data()[kPieceWidth - 1]) : 0;
    at += take;
  }
  return end;
}
