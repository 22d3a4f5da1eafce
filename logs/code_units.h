// The characters of the codes a log may come in, as byte runs: how far one
// reaches, and the carrying of one cut between two pieces of a stream. Shared
// by the guess of a log's code and the converters, so that what the guess calls
// well formed is exactly what the converters read without a "〓".
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace code_units {

constexpr uint64_t kHighBits = 0x8080808080808080ull;
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint8_t kEsc = 0x1B;

inline uint64_t word_at(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The high bit of each byte of `w` that equals `byte` (and perhaps of a byte
// above it, which the callers stop at anyway).
inline uint64_t bytes_equal(uint64_t w, uint8_t byte) {
  uint64_t x = w ^ (kOnes * byte);
  return (x - kOnes) & ~x & kHighBits;
}

// The first byte at or above 0x80 in [p, end), or end. Long runs of ASCII are
// what logs mostly hold, so they go 32 bytes at a time.
inline const uint8_t* skip_ascii(const uint8_t* p, const uint8_t* end) {
  while (end - p >= 32) {
    if ((word_at(p) | word_at(p + 8) | word_at(p + 16) | word_at(p + 24)) & kHighBits) break;
    p += 32;
  }
  while (end - p >= 8 && !(word_at(p) & kHighBits)) p += 8;
  while (p < end && *p < 0x80) ++p;
  return p;
}

// The first byte at or above 0x80, or ESC, in [p, end), or end.
inline const uint8_t* skip_ascii_but_escape(const uint8_t* p, const uint8_t* end) {
  while (end - p >= 16) {
    uint64_t a = word_at(p), b = word_at(p + 8);
    if (((a | b) & kHighBits) | bytes_equal(a, kEsc) | bytes_equal(b, kEsc)) break;
    p += 16;
  }
  while (p < end && *p < 0x80 && *p != kEsc) ++p;
  return p;
}

// A UTF-8 sequence at p (a byte at or above 0x80): its length when it is well
// formed, with its code point in `cp`; 0 when the bytes end inside one that may
// still be; otherwise minus the length of its longest well-formed start (at
// least 1), which makes one malformed unit, as the Unicode standard counts them.
inline int utf8_sequence(const uint8_t* p, const uint8_t* end, char32_t& cp) {
  if (end - p >= 3 && (p[0] & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
    // Japanese is three bytes a character; the checks left are of its value,
    // which fail as the full checks below would fail at the second byte.
    cp = (p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    return cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) ? -1 : 3;
  }
  uint8_t lead = p[0];
  int length;
  uint8_t low = 0x80, high = 0xBF;  // the range of the next byte
  if (lead < 0xC2) return -1;
  if (lead < 0xE0) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead < 0xF0) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead < 0xF5) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    if (p + i == end) return 0;
    uint8_t c = p[i];
    if (c < low || c > high) return -i;
    cp = cp << 6 | (c & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

inline bool is_euc_byte(uint8_t b) { return b >= 0xA1 && b <= 0xFE; }

// An EUC-JP character at p (a byte at or above 0x80): JIS X 0208 as two bytes
// 0xA1-0xFE, half-width katakana as 0x8E and 0xA1-0xDF, JIS X 0212 as 0x8F and
// two bytes 0xA1-0xFE. Its length when it is well formed, 0 when the bytes end
// inside one that may still be, otherwise minus the length of its well-formed
// start (at least 1).
inline int euc_sequence(const uint8_t* p, const uint8_t* end) {
  uint8_t lead = p[0];
  if (is_euc_byte(lead)) {
    if (p + 1 == end) return 0;
    return is_euc_byte(p[1]) ? 2 : -1;
  }
  if (lead == 0x8E) {
    if (p + 1 == end) return 0;
    return p[1] >= 0xA1 && p[1] <= 0xDF ? 2 : -1;
  }
  if (lead == 0x8F) {
    for (int i = 1; i < 3; ++i) {
      if (p + i == end) return 0;
      if (!is_euc_byte(p[i])) return -i;
    }
    return 3;
  }
  return -1;
}

// The start of a character cut at the end of one piece of a stream, kept until
// the next piece completes it. No character or escape sequence of these codes
// is longer than four bytes.
struct Carry {
  uint8_t size = 0;
  uint8_t bytes[4] = {};
};

// Runs `scan` over the piece [p, end) as if it followed the carried bytes.
// `scan(from, to)` goes as far as whole characters go and gives where it
// stopped: `to`, or the start of a character that the bytes end inside; or
// nullptr to give up. What it stopped before is carried for the next piece.
// Gives false when the scan gave up.
template <typename Scan>
bool scan_piece(Carry& carry, const uint8_t* p, const uint8_t* end, Scan&& scan) {
  if (carry.size > 0) {
    // The carried start and enough of the piece to finish it, run on their own.
    uint8_t joined[16];
    size_t held = carry.size;
    size_t taken = std::min(static_cast<size_t>(end - p), sizeof joined - held);
    std::memcpy(joined, carry.bytes, held);
    std::memcpy(joined + held, p, taken);
    const uint8_t* stop = scan(joined, joined + held + taken);
    if (stop == nullptr) return false;
    size_t used = static_cast<size_t>(stop - joined);
    if (used < held) {
      // Still cut: the piece was too short to finish it.
      assert(taken == static_cast<size_t>(end - p));
      carry.size = static_cast<uint8_t>(held + taken - used);
      assert(carry.size <= sizeof carry.bytes);
      std::memmove(carry.bytes, joined + used, carry.size);
      return true;
    }
    carry.size = 0;
    p += used - held;
  }
  const uint8_t* stop = scan(p, end);
  if (stop == nullptr) return false;
  carry.size = static_cast<uint8_t>(end - stop);
  assert(carry.size <= sizeof carry.bytes);
  std::memcpy(carry.bytes, stop, carry.size);
  return true;
}

}  // namespace code_units
