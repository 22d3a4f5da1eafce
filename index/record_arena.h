// RecordArena is the room the scanner's records are made in: one mapping, taken a
// block at a time by the threads that scan, which the system may back with large
// pages, so that the 26 MB of a full index cost a few page faults rather than
// thousands. Its memory starts zeroed, as a record does. When it is used up
// (chunks scanned twice), blocks come from the heap.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "index/article_record.h"
#include "platform/large_page_memory.h"

class RecordArena {
 public:
  static constexpr size_t kBlockRecords = 256;

  explicit RecordArena(size_t records);
  RecordArena(const RecordArena&) = delete;
  RecordArena& operator=(const RecordArena&) = delete;

  // kBlockRecords zeroed records; safe from any thread.
  ArticleBytes* take_block();

 private:
  size_t blocks_;
  LargePageMemory memory_;
  ArticleBytes* records_ = nullptr;
  std::atomic<size_t> next_{0};
  std::mutex spare_mutex_;
  std::vector<std::unique_ptr<ArticleBytes[]>> spare_;
};

// One thread's place in the arena: records one after another, a block at a time.
class ArenaCursor {
 public:
  explicit ArenaCursor(RecordArena& arena) : arena_(arena) {}
  // A zeroed record, right after the one before whenever the block has room.
  ArticleBytes& next() {
    if (next_ == end_) {
      next_ = arena_.take_block();
      end_ = next_ + RecordArena::kBlockRecords;
    }
    return *next_++;
  }
  // The last record made is not wanted after all: zeroed again for the next.
  void give_back_last() { *--next_ = ArticleBytes{}; }

 private:
  RecordArena& arena_;
  ArticleBytes* next_ = nullptr;
  ArticleBytes* end_ = nullptr;
};

// Records that follow one another in the log and in memory.
using RecordRun = std::span<ArticleBytes>;

// Appends `record` to the runs, extending the last run when it lies right after.
inline void add_to_runs(std::vector<RecordRun>& runs, ArticleBytes& record) {
  if (!runs.empty() && runs.back().data() + runs.back().size() == &record) {
    runs.back() = RecordRun(runs.back().data(), runs.back().size() + 1);
  } else {
    runs.emplace_back(&record, 1);
  }
}
