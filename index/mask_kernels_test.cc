#include "index/mask_kernels.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string_view>

namespace {

// The mask written out byte by byte.
uint64_t mask_of(const char* block, std::string_view values) {
  uint64_t mask = 0;
  for (size_t i = 0; i < kMaskBlock; ++i) {
    if (values.find(block[i]) != std::string_view::npos) mask |= uint64_t{1} << i;
  }
  return mask;
}

// Each kernel this machine runs (on any machine the portable one) is the one
// asked for, and gives every mask the loops ask for, of one byte value or
// several, over blocks of the bytes they look for among others.
TEST(MaskKernels, EachKernelThatRunsHereGivesTheMasksOfTheBytes) {
  std::mt19937 random(3);
  const char pool[] = {'\n', '\r', '=', 0x1A, 0, 'a', ' ', '\x8A', '\xFF'};
  int kernels = 0;
  for (MaskKernel kernel : {MaskKernel::portable, MaskKernel::sse2, MaskKernel::avx2, MaskKernel::avx512}) {
    if (!mask_kernel_runs(kernel)) continue;
    ++kernels;
    for (int round = 0; round < 500; ++round) {
      char block[kMaskBlock];
      for (char& c : block) c = pool[random() % sizeof pool];
      auto [kind, got] = with_mask_kernel(
          [&](auto masks) {
            using Masks = decltype(masks);
            return std::pair{Masks::kind, std::array{Masks::matching(block, '\n'), Masks::matching(block, '\xFF'),
                                                     Masks::matching(block, '\0', '\x1A'),
                                                     Masks::matching(block, '\n', '\r', '\x1A', '\0')}};
          },
          kernel);
      ASSERT_EQ(kind, kernel);
      const std::array want{mask_of(block, "\n"), mask_of(block, "\xFF"), mask_of(block, std::string_view("\0\x1A", 2)),
                            mask_of(block, std::string_view("\n\r\x1A\0", 4))};
      ASSERT_EQ(got, want) << "kernel " << static_cast<int>(kernel) << ", round " << round;
    }
  }
  EXPECT_GE(kernels, 1);
  EXPECT_TRUE(mask_kernel_runs(best_mask_kernel()));
}

}  // namespace
