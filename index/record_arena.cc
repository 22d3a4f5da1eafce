/*
 * Gives each caller its own block by advancing an atomic counter through the mapping; once the
 * counter passes the last block, a mutex guards the list that owns the heap blocks.
 */
#include "index/record_arena.h"

namespace {

size_t blocks_for(size_t records) { return (records + RecordArena::kBlockRecords - 1) / RecordArena::kBlockRecords; }

}  // namespace

RecordArena::RecordArena(size_t records)
    : blocks_(blocks_for(records)), memory_(blocks_ * kBlockRecords * sizeof(ArticleBytes)) {
  records_ = static_cast<ArticleBytes*>(memory_.data());
  // Without a mapping, a count of zero sends every take_block to the heap.
  if (!records_) blocks_ = 0;
}

ArticleBytes* RecordArena::take_block() {
  size_t block = next_.fetch_add(1, std::memory_order_relaxed);
  if (block < blocks_) return records_ + block * kBlockRecords;
  std::lock_guard<std::mutex> lock(spare_mutex_);
  spare_.push_back(std::make_unique<ArticleBytes[]>(kBlockRecords));
  return spare_.back().get();
}
