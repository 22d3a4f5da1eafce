#include "index/body_count.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "index/log_format.h"
#include "index/mask_kernels.h"

namespace {

// What a 64-byte block holds for the loop, a bit for each byte: its line feeds,
// its "=" bytes, and what spoils a line (a NUL, a 0x1A, a CR that no line feed
// follows).
struct Block {
  uint64_t line_feeds;
  uint64_t equals;
  uint64_t spoilt;
};

// The block at p; `next` is the byte after it, for a CR at its end.
template <typename Masks>
inline Block classify(const char* p, char next) {
  uint64_t lf = Masks::matching(p, '\n');
  uint64_t before_lf = (lf >> 1) | (next == '\n' ? uint64_t{1} << 63 : 0);
  return {lf, Masks::matching(p, '='), (Masks::matching(p, '\r') & ~before_lf) | Masks::matching(p, '\0', '\x1A')};
}

constexpr uint32_t kBodyEnd = '=' | '=' << 8 | '=' << 16 | ' ' << 24;

struct Walk {
  const char* p;
  size_t line = 0;           // where the line at hand begins
  size_t spoilt = SIZE_MAX;  // the first byte seen that spoils a line
  uint16_t previous = 0;     // the length of the piece before, as the reader keeps it
  int counted = 0;
  bool ended = false;
};

// One line, ending at the line feed `lf`, by the screen-line reader's rules; false
// where the walk stops before it.
inline bool walk_line(Walk& w, ScreenLineReader& reader, size_t lf) {
  if (lf > w.spoilt) return false;
  const char* p = w.p;
  size_t length = lf - w.line - (lf > w.line && p[lf - 1] == '\r' ? 1 : 0);
  if (length < kPieceWidth) {
    // One piece, the whole line.
    uint32_t start = 0;
    if (length >= 4) std::memcpy(&start, p + w.line, 4);
    if (start == kBodyEnd) {
      w.ended = true;
      return false;
    }
    w.counted += piece_counts(length == 0, w.previous);
    w.previous = static_cast<uint16_t>(length + 1);
  } else {
    if (length >= kLongestLine) return false;
    reader.previous_length = w.previous;
    size_t cut = cut_line(reader, std::string_view(p + w.line, length), [&](std::string_view piece, bool counts, size_t) {
      if (ends_body(piece)) return false;
      if (counts) ++w.counted;
      return true;
    });
    w.previous = reader.previous_length;
    if (cut <= length) {
      w.line += cut;  // no CR stands inside the line: its bytes are bytes on disk
      w.ended = true;
      return false;
    }
  }
  w.line = lf + 1;
  return true;
}

// The loop for each kernel, so that the block masks inline. Most blocks need no
// look at their lines one by one: when every line that ends in the block is
// shorter than 79 bytes and does not begin with "=", and nothing in the block
// spoils a line, each of its line feeds counts one screen line.
template <typename Masks>
inline BodyLines count_lines(std::string_view bytes, ScreenLineReader& reader) {
  Walk w{bytes.data()};
  w.previous = reader.previous_length;
  const char* p = bytes.data();
  const size_t n = bytes.size();
  // Lines must end inside whole blocks: the rest is the reader's.
  for (size_t at = 0; at + kMaskBlock <= n; at += kMaskBlock) {
    Block b = classify<Masks>(p + at, at + kMaskBlock < n ? p[at + kMaskBlock] : 0);
    if (b.spoilt != 0 && w.spoilt == SIZE_MAX) w.spoilt = at + static_cast<size_t>(std::countr_zero(b.spoilt));
    if (b.line_feeds == 0) continue;
    // The line at hand ends at the first line feed; the others begin after one,
    // and are shorter than a block. None of them follows an 80-byte piece.
    size_t first = at + static_cast<size_t>(std::countr_zero(b.line_feeds));
    size_t first_length = first - w.line - (first > w.line && p[first - 1] == '\r' ? 1 : 0);
    bool plain = w.spoilt == SIZE_MAX && first_length < kPieceWidth - 1 &&
                 piece_counts(first_length == 0, w.previous) && p[w.line] != '=' &&
                 ((b.line_feeds << 1) & b.equals) == 0;
    if (plain) {
      w.counted += std::popcount(b.line_feeds);
      // No line that ends here fills a piece, and the count asks no more of the
      // piece before than whether it was full.
      w.previous = 0;
      w.line = at + kMaskBlock - static_cast<size_t>(std::countl_zero(b.line_feeds));
      continue;
    }
    for (uint64_t m = b.line_feeds; m != 0; m &= m - 1) {
      if (!walk_line(w, reader, at + static_cast<size_t>(std::countr_zero(m)))) goto stop;
    }
  }
stop:
  reader.previous_length = w.previous;
  return {w.line, w.counted, w.ended};
}

}  // namespace

BodyLines count_body_lines(std::string_view bytes, ScreenLineReader& reader) {
  return with_mask_kernel([&](auto masks) { return count_lines<decltype(masks)>(bytes, reader); });
}
