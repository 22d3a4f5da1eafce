/*
 * Hands out blocks of records from one mapping aligned for large pages, shared among threads
 * through an atomic counter, and from the heap once the mapping is used up or could not be made.
 */
#include "index/record_arena.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr size_t kLargePage = size_t{2} << 20;

}  // namespace

RecordArena::RecordArena(size_t records) {
  blocks_ = (records + kBlockRecords - 1) / kBlockRecords;
  size_t bytes = blocks_ * kBlockRecords * sizeof(ArticleBytes);
  if (bytes == 0) return;
  // A large page more, to begin the records at one.
  mapping_size_ = bytes + kLargePage;
  mapping_ = mmap(nullptr, mapping_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapping_ == MAP_FAILED) {
    mapping_ = nullptr;
    blocks_ = 0;
    return;
  }
  // Rounds up to a 2 MiB boundary: 0x201000 becomes 0x400000, and the extra page makes up for the
  // bytes skipped.
  uintptr_t at = (reinterpret_cast<uintptr_t>(mapping_) + kLargePage - 1) & ~(kLargePage - 1);
  records_ = reinterpret_cast<ArticleBytes*>(at);
  madvise(records_, bytes, MADV_HUGEPAGE);  // a hint: without it, small pages
}

RecordArena::~RecordArena() {
  if (mapping_) munmap(mapping_, mapping_size_);
}

ArticleBytes* RecordArena::take_block() {
  // Each caller gets an index of its own, so only the spare list needs the lock.
  size_t block = next_.fetch_add(1, std::memory_order_relaxed);
  if (block < blocks_) return records_ + block * kBlockRecords;
  std::lock_guard<std::mutex> lock(spare_mutex_);
  spare_.push_back(std::make_unique<ArticleBytes[]>(kBlockRecords));
  return spare_.back().get();
}
