#include "index/plain_lines.h"

#include <cstring>

#ifdef __x86_64__
#include <immintrin.h>
#endif

namespace {

constexpr size_t kBlock = 64;  // as PlainLines::kBlock

uint64_t special_mask_scalar(const char* p) {
  uint64_t mask = 0;
  for (size_t i = 0; i < kBlock; ++i) {
    char c = p[i];
    if (c == '\n' || c == '\r' || c == 0x1A || c == 0) mask |= uint64_t{1} << i;
  }
  return mask;
}

#ifdef __x86_64__
__attribute__((target("avx2"))) uint32_t special_mask_avx2_half(const char* p) {
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i hit = _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')), _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'))),
      _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(0x1A)), _mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
  return static_cast<uint32_t>(_mm256_movemask_epi8(hit));
}

__attribute__((target("avx2"))) uint64_t special_mask_avx2(const char* p) {
  return special_mask_avx2_half(p) | (static_cast<uint64_t>(special_mask_avx2_half(p + 32)) << 32);
}

uint64_t special_mask_sse2(const char* p) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i eof = _mm_set1_epi8(0x1A);
  const __m128i nul = _mm_setzero_si128();
  uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                               _mm_or_si128(_mm_cmpeq_epi8(v, eof), _mm_cmpeq_epi8(v, nul)));
    mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(hit))) << (16 * i);
  }
  return mask;
}

// The masks of `words` whole blocks from p on, the machine's way chosen once for
// them all.
__attribute__((target("avx2"))) void special_masks_avx2(const char* p, uint64_t* masks, size_t words) {
  for (size_t word = 0; word < words; ++word) masks[word] = special_mask_avx2(p + word * kBlock);
}

void special_masks_sse2(const char* p, uint64_t* masks, size_t words) {
  for (size_t word = 0; word < words; ++word) masks[word] = special_mask_sse2(p + word * kBlock);
}

using SpecialMasks = void (*)(const char*, uint64_t*, size_t);
const SpecialMasks special_masks = __builtin_cpu_supports("avx2") ? special_masks_avx2 : special_masks_sse2;
#else
void special_masks(const char* p, uint64_t* masks, size_t words) {
  for (size_t word = 0; word < words; ++word) masks[word] = special_mask_scalar(p + word * kBlock);
}
#endif

}  // namespace

// Masks for the kWords blocks from the one holding `from` on; bytes past the end
// count as line feeds, so that a search never runs beyond it.
void PlainLines::fill_masks(size_t from) {
  masks_at_ = from - from % 64;
  size_t whole = bytes_.size() > masks_at_ ? (bytes_.size() - masks_at_) / kBlock : 0;
  if (whole > kWords) whole = kWords;
  special_masks(bytes_.data() + masks_at_, masks_, whole);
  for (size_t word = whole; word < kWords; ++word) {
    size_t block = masks_at_ + word * 64;
    if (block < bytes_.size()) {
      char tail[kBlock];
      std::memset(tail, '\n', kBlock);
      std::memcpy(tail, bytes_.data() + block, bytes_.size() - block);
      masks_[word] = special_mask_scalar(tail);
    } else {
      masks_[word] = ~uint64_t{0};
    }
  }
}
