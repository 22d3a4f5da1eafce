/*
 * Checks that the memory starts zeroed at a 2 MiB boundary and can be written to its last byte,
 * and that zero bytes give null.
 */
#include "platform/large_page_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

TEST(LargePageMemory, ZeroedWritableAndBegunAtALargePage) {
  // 5 MiB is no whole number of large pages.
  for (size_t bytes : {size_t{1}, size_t{4096}, size_t{5} << 20}) {
    SCOPED_TRACE(bytes);
    LargePageMemory memory(bytes);
    auto* first = static_cast<unsigned char*>(memory.data());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % (size_t{2} << 20), 0u);
    // Must come before the memset, which overwrites these bytes.
    EXPECT_TRUE(std::all_of(first, first + bytes, [](unsigned char b) { return b == 0; }));
    std::memset(first, 0xA5, bytes);
    EXPECT_EQ(first[bytes - 1], 0xA5);
  }
}

TEST(LargePageMemory, NoneForNoBytes) { EXPECT_EQ(LargePageMemory(0).data(), nullptr); }

}  // namespace
