// The Japanese code a log is written in, told from all of its bytes. Logs moved
// through Unix machines and mail came to be in EUC-JP, ISO-2022-JP or UTF-8;
// zeb reads Shift-JIS, and converts the others into it (to_shift_jis.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "logs/code_units.h"

enum class LogCode : uint8_t { sjis, euc, jis, utf8 };

// Tells a log's code from all of its bytes, fed in order in pieces of any size
// (a character may be cut between two pieces). The whole log counts, since an
// archive may hold megabytes of English before its first Japanese article:
//   - ISO-2022-JP: no byte at or above 0x80, and a designation of JIS X 0208
//     (ESC $ B or ESC $ @) somewhere;
//   - UTF-8: at least one byte at or above 0x80, and every such byte part of a
//     well-formed UTF-8 sequence;
//   - EUC-JP: at least one byte at or above 0x80, and every such byte part of a
//     well-formed EUC-JP character (so no byte 0x80-0xA0 outside one, where
//     Shift-JIS kana and punctuation have their lead bytes);
//   - Shift-JIS otherwise, and also where both UTF-8 and EUC-JP fit (a short
//     text can be both): in doubt the log is read as it always was.
// A character cut short at the very end is not well formed.
class LogCodeGuess {
 public:
  void feed(std::string_view bytes);
  // Only Shift-JIS can come of it now, whatever follows: the rest need not be fed.
  // A Shift-JIS log gets here at its first kana or punctuation.
  bool settled() const { return high_ && !utf8_fits_ && !euc_fits_; }
  // The code, once every byte has been fed (call after the last feed).
  LogCode code() const;

  // Takes in the guess of the bytes that follow the ones fed here, told apart
  // (on another core, say), so that the parts of a log can be guessed at once
  // and their guesses taken in in order. The cut between the two parts must
  // fall after a line feed, where no character or escape sequence of any of the
  // codes can be cut.
  void merge(const LogCodeGuess& next);

 private:
  bool high_ = false;         // a byte at or above 0x80 came
  bool designation_ = false;  // ESC $ B or ESC $ @ came, before any such byte
  // Every byte from the first at or above 0x80 on fits so far.
  bool utf8_fits_ = true;
  bool euc_fits_ = true;
  // The starts of a character, or of ESC $, cut at the end of the last piece.
  code_units::Carry escape_, utf8_, euc_;
};
