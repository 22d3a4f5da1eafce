/*
 * Maps a large page more than asked, hands out the first 2 MiB boundary inside, and keeps the
 * mapping's own start and size for munmap.
 */
#include "platform/large_page_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr size_t kLargePage = size_t{2} << 20;

}  // namespace

LargePageMemory::LargePageMemory(size_t bytes) {
  if (bytes == 0) return;
  // A large page more, to begin the memory at one.
  const size_t size = bytes + kLargePage;
  void* mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED) return;
  mapping_ = mapping;
  mapping_size_ = size;
  // Rounds up to a boundary: a mapping at 0x201000 gives 0x400000, one already at 0x400000 stays.
  uintptr_t at = (reinterpret_cast<uintptr_t>(mapping) + kLargePage - 1) & ~(kLargePage - 1);
  data_ = reinterpret_cast<void*>(at);
  ::madvise(data_, bytes, MADV_HUGEPAGE);
}

LargePageMemory::~LargePageMemory() {
  if (mapping_) ::munmap(mapping_, mapping_size_);
}
