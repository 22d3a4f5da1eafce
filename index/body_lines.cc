#include "index/body_lines.h"

#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __x86_64__
#include <immintrin.h>
#endif

#include "index/log_lines.h"

namespace {

constexpr size_t kBlock = 64;

// What a 64-byte block holds for the loop, a bit for each byte: its line feeds,
// its "=" bytes, and what spoils a line (a NUL, a 0x1A, a CR that no line feed
// follows). `next` is the byte after the block, for a CR at its end.
struct Block {
  uint64_t line_feeds;
  uint64_t equals;
  uint64_t spoilt;
};

inline Block classify(uint64_t lf, uint64_t cr, uint64_t eq, uint64_t other, char next) {
  uint64_t before_lf = (lf >> 1) | (next == '\n' ? uint64_t{1} << 63 : 0);
  return {lf, eq, (cr & ~before_lf) | other};
}

#ifdef __x86_64__
__attribute__((target("avx2,bmi,popcnt"))) inline uint64_t bits(__m256i a, __m256i b, char c) {
  __m256i with = _mm256_set1_epi8(c);
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, with))) |
         static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, with)))) << 32;
}

__attribute__((target("avx2,bmi,popcnt"))) Block block_avx2(const char* p, char next) {
  __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  return classify(bits(a, b, '\n'), bits(a, b, '\r'), bits(a, b, '='), bits(a, b, 0) | bits(a, b, 0x1A), next);
}

__attribute__((target("avx512f,avx512bw,bmi,popcnt"))) Block block_avx512(const char* p, char next) {
  __m512i v = _mm512_loadu_si512(p);
  uint64_t lf = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n'));
  uint64_t cr = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\r'));
  uint64_t eq = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('='));
  uint64_t other = _mm512_cmpeq_epi8_mask(v, _mm512_setzero_si512()) | _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(0x1A));
  return classify(lf, cr, eq, other, next);
}

inline uint64_t bits16(__m128i v, char c) {
  return static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

Block block_sse2(const char* p, char next) {
  uint64_t lf = 0, cr = 0, eq = 0, other = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    lf |= bits16(v, '\n') << (16 * i);
    cr |= bits16(v, '\r') << (16 * i);
    eq |= bits16(v, '=') << (16 * i);
    other |= (bits16(v, 0) | bits16(v, 0x1A)) << (16 * i);
  }
  return classify(lf, cr, eq, other, next);
}
#else
Block block_scalar(const char* p, char next) {
  uint64_t lf = 0, cr = 0, eq = 0, other = 0;
  for (size_t i = 0; i < kBlock; ++i) {
    uint64_t bit = uint64_t{1} << i;
    if (p[i] == '\n') lf |= bit;
    if (p[i] == '\r') cr |= bit;
    if (p[i] == '=') eq |= bit;
    if (p[i] == 0 || p[i] == 0x1A) other |= bit;
  }
  return classify(lf, cr, eq, other, next);
}
#endif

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

// The same loop for each kind of machine, so that the block masks inline. Most
// blocks need no look at their lines one by one: when every line that ends in the
// block is shorter than 79 bytes and does not begin with "=", and nothing in the
// block spoils a line, each of its line feeds counts one screen line.
template <Block (*load)(const char*, char)>
inline BodyLines count_lines(std::string_view bytes, ScreenLineReader& reader) {
  Walk w{bytes.data()};
  w.previous = reader.previous_length;
  const char* p = bytes.data();
  const size_t n = bytes.size();
  // Lines must end inside whole blocks: the rest is the reader's.
  for (size_t at = 0; at + kBlock <= n; at += kBlock) {
    Block b = load(p + at, at + kBlock < n ? p[at + kBlock] : 0);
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
      w.line = at + static_cast<size_t>(64 - std::countl_zero(b.line_feeds));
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

#ifdef __x86_64__
// Flattened, so that the block masks inline into the loop.
__attribute__((target("avx2,bmi,popcnt"), flatten)) BodyLines count_avx2(std::string_view bytes,
                                                                               ScreenLineReader& reader) {
  return count_lines<block_avx2>(bytes, reader);
}
__attribute__((target("avx512f,avx512bw,bmi,popcnt"), flatten)) BodyLines count_avx512(std::string_view bytes,
                                                                                ScreenLineReader& reader) {
  return count_lines<block_avx512>(bytes, reader);
}
BodyLines count_sse2(std::string_view bytes, ScreenLineReader& reader) {
  return count_lines<block_sse2>(bytes, reader);
}
using Count = BodyLines (*)(std::string_view, ScreenLineReader&);
Count pick_count() {
  if (!__builtin_cpu_supports("bmi") || !__builtin_cpu_supports("popcnt")) return count_sse2;
  if (__builtin_cpu_supports("avx512bw")) return count_avx512;
  return __builtin_cpu_supports("avx2") ? count_avx2 : count_sse2;
}
const Count count = pick_count();
#else
BodyLines count(std::string_view bytes, ScreenLineReader& reader) {
  return count_lines<block_scalar>(bytes, reader);
}
#endif

}  // namespace

BodyLines count_body_lines(std::string_view bytes, ScreenLineReader& reader) { return count(bytes, reader); }
