/*
 * Reads a file one screen row at a time, passing the last row's length and any split-off lead byte
 * to the next call through the reader.
 */
#include "text/screen_line_reader.h"

#include "platform/file.h"
#include "text/sjis.h"

void begin(ScreenLineReader& reader) {
  reader.carried = 0;
  reader.previous_length = 0;
}

bool read_screen_line(ScreenLineReader& reader, File& file, Piece& piece, size_t limit) {
  size_t length = 0;
  if (reader.carried != 0) piece.bytes[length++] = static_cast<char>(reader.carried);
  size_t room = kPieceWidth - length;
  size_t got = file.read_line(piece.bytes + length, limit < room ? limit : room);
  if (got == 0) {
    reader.carried = 0;
    return false;
  }
  length += got;
  // Tests the length of the piece before, so it must run before that is overwritten. The new value
  // stays 80 even when the carry then shortens this piece to 79.
  piece.counts = piece_counts(length == 1 && piece.bytes[0] == '\n', reader.previous_length);
  reader.previous_length = static_cast<uint16_t>(length);
  reader.carried = 0;
  if (carries_last_byte({piece.bytes, length})) {
    reader.carried = static_cast<uint8_t>(piece.bytes[kPieceWidth - 1]);
    --length;
  }
  piece.length = length;
  piece.bytes[length] = 0;
  return true;
}
