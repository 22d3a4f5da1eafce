// Bit masks of 64-byte blocks of the log, a bit for each byte, for the hot loops
// that walk its bytes (the plain lines, the body count). A kernel is a type whose
// Masks::matching(p, c...) is the mask of the bytes p[0..63] equal to any of the
// c. A loop is written once, as a template on the kernel, and handed to
// with_mask_kernel, which runs it with the best kernel the machine has inside a
// function compiled for that machine, so that the kernel inlines into the loop.
//
// This is the one file that knows the machine's instructions. Off x86-64, or with
// ZEB_PORTABLE_MASKS defined (the build that tests what such a machine runs), only
// the portable kernel is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#if defined(__x86_64__) && !defined(ZEB_PORTABLE_MASKS)
#define ZEB_X86_MASKS 1
#include <immintrin.h>
#endif

inline constexpr size_t kMaskBlock = 64;

// In the order of their speed.
enum class MaskKernel { portable, sse2, avx2, avx512 };

// Byte by byte, for any machine, and for a block the caller has padded itself.
struct PortableMasks {
  static constexpr MaskKernel kind = MaskKernel::portable;
  template <typename... C>
  static uint64_t matching(const char* p, char first, C... rest) {
    uint64_t mask = 0;
    for (size_t i = 0; i < kMaskBlock; ++i) {
      if (p[i] == first || ((p[i] == static_cast<char>(rest)) || ...)) mask |= uint64_t{1} << i;
    }
    return mask;
  }
};

#ifdef ZEB_X86_MASKS
// Every x86-64 machine has SSE2: four 16-byte compares.
struct Sse2Masks {
  static constexpr MaskKernel kind = MaskKernel::sse2;
  template <typename... C>
  static uint64_t matching(const char* p, char first, C... rest) {
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      __m128i hit = _mm_cmpeq_epi8(v, _mm_set1_epi8(first));
      ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(rest))))), ...);
      mask |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(hit))} << (16 * i);
    }
    return mask;
  }
};

struct Avx2Masks {
  static constexpr MaskKernel kind = MaskKernel::avx2;
  template <typename... C>
  __attribute__((target("avx2"))) static uint64_t matching(const char* p, char first, C... rest) {
    return half(p, first, rest...) | uint64_t{half(p + 32, first, rest...)} << 32;
  }
  template <typename... C>
  __attribute__((target("avx2"))) static uint32_t half(const char* p, char first, C... rest) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i hit = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(first));
    ((hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(rest))))), ...);
    return static_cast<uint32_t>(_mm256_movemask_epi8(hit));
  }
};

// One compare for the whole block, into a mask register. Machines make fewer of
// those at a time than of vector compares, so a loop that wants a single mask of
// several byte values may be faster with AVX2 (see best_mask_kernel).
struct Avx512Masks {
  static constexpr MaskKernel kind = MaskKernel::avx512;
  template <typename... C>
  __attribute__((target("avx512f,avx512bw"))) static uint64_t matching(const char* p, char first, C... rest) {
    __m512i v = _mm512_loadu_si512(p);
    __mmask64 hit = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(first));
    ((hit = _kor_mask64(hit, _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(rest))))), ...);
    return hit;
  }
};

// The loops compiled for the machines the kernels need. The loops count bits, so
// BMI and POPCNT come too.
template <typename Loop>
__attribute__((target("avx2,bmi,popcnt"), flatten)) auto run_with_avx2(Loop& loop) {
  return loop(Avx2Masks{});
}
template <typename Loop>
__attribute__((target("avx512f,avx512bw,bmi,popcnt"), flatten)) auto run_with_avx512(Loop& loop) {
  return loop(Avx512Masks{});
}
#endif

// Each kernel's loop is a function of its own, flattened so that the kernel and
// what the loop calls inline into it, and kept out of the caller, which holds
// only the choice.
template <typename Masks, typename Loop>
__attribute__((flatten, noinline)) auto run_with(Loop& loop) {
  return loop(Masks{});
}

// Whether this build has the kernel and this machine runs it.
inline bool mask_kernel_runs(MaskKernel kernel) {
#ifdef ZEB_X86_MASKS
  bool bits = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
  switch (kernel) {
    case MaskKernel::portable:
    case MaskKernel::sse2:
      return true;
    case MaskKernel::avx2:
      return bits && __builtin_cpu_supports("avx2");
    case MaskKernel::avx512:
      return bits && __builtin_cpu_supports("avx512bw");
  }
  return false;
#else
  return kernel == MaskKernel::portable;
#endif
}

// The fastest kernel that runs here, but none faster than `most`. The machine is
// asked once.
inline MaskKernel best_mask_kernel(MaskKernel most = MaskKernel::avx512) {
  static const MaskKernel best = [] {
    for (MaskKernel kernel : {MaskKernel::avx512, MaskKernel::avx2, MaskKernel::sse2}) {
      if (mask_kernel_runs(kernel)) return kernel;
    }
    return MaskKernel::portable;
  }();
  return best < most ? best : most;
}

// loop(Masks{}) for the kernel type of `kernel`, which must run here.
template <typename Loop>
auto with_mask_kernel(Loop loop, [[maybe_unused]] MaskKernel kernel = best_mask_kernel()) {
#ifdef ZEB_X86_MASKS
  switch (kernel) {
    case MaskKernel::avx512:
      return run_with_avx512(loop);
    case MaskKernel::avx2:
      return run_with_avx2(loop);
    case MaskKernel::sse2:
      return run_with<Sse2Masks>(loop);
    case MaskKernel::portable:
      break;
  }
#endif
  return run_with<PortableMasks>(loop);
}
