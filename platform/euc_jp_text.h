// Shift-JIS (CP932) and EUC-JP by JIS row and cell, as zeb-edit hands an EUC-JP
// terminal's editor the text. Every byte and every pair of a lead and a trail
// byte has an EUC-JP form of its own, so that nothing is refused and whatever
// is left as it was comes back as it was:
//   - JIS X 0208 and NEC's row 13 (Shift-JIS rows 1-84) go by arithmetic to
//     EUC-JP's rows 1-84, as eucJP-ms has them;
//   - the user-defined area 0xF040-0xF9FC to eucJP-ms's user rows 85-94, of the
//     two-byte set and of the 0x8F set;
//   - the IBM characters (leads 0xED, 0xEE and 0xFA-0xFC) to their eucJP-ms
//     forms, by way of Unicode; the NEC and the IBM code of one character share
//     that form, and come back under CP932's own choice of the two;
//   - pairs that CP932 leaves undefined in rows 85-94 and 119-120, and single
//     bytes that form no character (0x80, 0xA0, 0xFD-0xFF, a lead byte without
//     its trail byte), to rows of the 0x8F set that neither JIS X 0212 nor
//     eucJP-ms uses (kOwnRows).
// Half-width katakana are 0x8E and the byte; ASCII is itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/code_converter.h"

// The names `locale charmap` gives EUC-JP by, however spelt (EUC-JP, eucJP,
// EUC-JP-MS): not EUC-JISX0213, whose rows hold other characters.
bool euc_jp_is_charset(const std::string& charset);

class EucJpText {
 public:
  // The rows of the 0x8F set that hold the forms of our own: ten for Shift-JIS
  // rows 85-94, two for rows 119-120, and the last for the single bytes.
  static constexpr int kOwnRows[13] = {1, 3, 4, 5, 8, 12, 13, 14, 15, 78, 79, 80, 81};

  EucJpText();
  EucJpText(const EucJpText&) = delete;
  EucJpText& operator=(const EucJpText&) = delete;

  // The C library has CP932, which tells the IBM characters' Unicode.
  bool ok() const { return ok_; }

  // Appends the EUC-JP of one Shift-JIS pair (lead << 8 | trail) or single byte
  // (below 0x100); false when there is none (an IBM character the library
  // gives no eucJP-ms form).
  bool put_euc(unsigned code, std::string& out);

  // One EUC-JP character at the start of `euc` (not empty): gives the bytes it
  // takes, and puts its Shift-JIS bytes in `sjis` (none where Shift-JIS has no
  // form for it, or the bytes are no EUC-JP character). `lone_lead`: it stands
  // for a lead byte alone.
  size_t take_sjis(std::string_view euc, std::string& sjis, bool& lone_lead);

 private:
  bool ok_ = false;
  CodeConverter to_unicode_;    // from CP932
  CodeConverter to_eucjp_ms_;   // to eucJP-ms
  CodeConverter from_eucjp_ms_;
  CodeConverter to_cp932_;
};
