// The CP932 form of each Unicode character, as the C library's iconv gives it,
// for turning UTF-8 logs into Shift-JIS at the speed of a table lookup. The
// characters of CP932 itself come from a table made once, the first time one is
// asked for, from iconv's own answers (each CP932 character to Unicode and back
// to the one form iconv writes it in); any other character is asked of iconv
// when it first comes in a converter's stretch of the log, and the answer kept
// for that stretch (each 256 KiB chunk of a conversion has its own): a log full
// of characters CP932 lacks costs a question for each character in each chunk,
// not for each time it comes.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "platform/code_converter.h"

class Cp932Forms {
 public:
  // The form: a single byte b as b, a double-byte character as lead << 8 | trail.
  static constexpr uint16_t kNone = 0xFFFF;  // no CP932 form
  static bool is_double(uint16_t form) { return form >= 0x8000; }

  Cp932Forms() = default;
  Cp932Forms(const Cp932Forms&) = delete;
  Cp932Forms& operator=(const Cp932Forms&) = delete;

  // For a code point above U+007F.
  uint16_t form(char32_t cp) {
    if (cp < 0x10000) {
      uint16_t found = table_.forms[cp];
      if (found != kUnknown) return found;
    }
    return ask(cp);
  }

 private:
  static constexpr uint16_t kUnknown = 0;  // not a character CP932 gives back
  struct Table {
    uint16_t forms[0x10000] = {};  // by code point below U+10000
    bool made = false;
  };
  static const Table& shared_table();

  uint16_t ask(char32_t cp);

  const Table& table_ = shared_table();
  std::unordered_map<char32_t, uint16_t> asked_;
  std::optional<CodeConverter> to_cp932_;  // opened at the first question
};
