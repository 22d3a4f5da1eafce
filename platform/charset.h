// Charset turns the program's Shift-JIS bytes into what the terminal's character
// set shows, keeping every Shift-JIS byte at one column, so that widths counted in
// Shift-JIS bytes still hold on the screen. On a Shift-JIS terminal, or one whose
// locale says nothing (C/POSIX), bytes pass as they are.
//
// Widths are measured with the C library's current LC_CTYPE locale, which must be
// the one whose codeset is given.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/code_converter.h"

class Charset {
 public:
  // Bytes pass unchanged, as on a Shift-JIS terminal.
  Charset() = default;
  // `codeset` as nl_langinfo(CODESET) names it.
  explicit Charset(const char* codeset);
  Charset(const Charset&) = delete;
  Charset& operator=(const Charset&) = delete;

  bool passes_through() const { return !converting_; }

  // A terminal set for East Asian widths draws the characters that the C library
  // gives one column (※ ○ → … ① α Д: all the double-byte characters of CP932
  // that are not two columns wide there are of ambiguous width) in two: then
  // they need no blank to fill their second column.
  void set_ambiguous_wide(bool wide);

  // Appends to `out` what the terminal is sent for `sjis`. Text that is not the
  // program's own (`trusted` false) carries no control byte: each shows as "?", a
  // TAB as a blank. A byte that forms no character shows as "?" either way, except
  // that the program's own text passes unchanged through a Shift-JIS terminal.
  void convert(std::string_view sjis, bool trusted, std::string& out);

 private:
  // The terminal's bytes for one character, filled so that it takes as many
  // columns as it has Shift-JIS bytes.
  const std::string& character(unsigned char lead, unsigned char trail);
  std::string convert_one(const char* bytes, size_t size, int columns);

  bool converting_ = false;
  bool ambiguous_wide_ = false;
  std::optional<CodeConverter> converter_;
  // Keyed by lead << 8 | trail; a single byte has lead 0.
  std::unordered_map<unsigned, std::string> cache_;
};

// Shift-JIS byte classes, as the console needs them (this layer calls nothing of
// the program's own).
inline bool charset_is_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool charset_is_trail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
inline bool charset_is_kana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }

// Whether nl_langinfo(CODESET)'s name is UTF-8's, however it is spelt.
bool charset_is_utf8(const char* codeset);
