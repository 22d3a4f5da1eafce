// The scanner's main loop over one stretch of the log. It begins at a place where
// the loop looks for a separator line and goes on to the first place at or after
// `until` where it looks for one again, so that stretches scanned apart can be
// joined where one's end meets the next one's beginning: from there on both read
// the same lines the same way.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "index/article_record.h"
#include "index/record_arena.h"

class File;

// The index holds at most this many articles; more are never kept in memory.
inline constexpr uint32_t kMaxArticles = 65535;
// Articles whose separator lies beyond this offset cannot be addressed.
inline constexpr int64_t kMaxOffset = INT32_MAX;
inline constexpr int64_t kNoLimit = INT64_MAX;

// The records that the scans running together may still keep, so that memory
// stays bounded however long the log. A scan takes its share a few records at a
// time, the fewer the less is left: one shared count touched for every article
// would cost more than the article. A scan may so find the budget spent while
// another still holds some it gives back later; the join then scans on from there.
class RecordBudget {
 public:
  explicit RecordBudget(int64_t records) : left_(records) {}
  // Some records, at least one unless none is left.
  int64_t take_some() {
    int64_t left = left_.load(std::memory_order_relaxed);
    while (left > 0) {
      int64_t some = std::clamp<int64_t>(left / 16, 1, 64);
      if (left_.compare_exchange_weak(left, left - some, std::memory_order_relaxed)) return some;
    }
    return 0;
  }
  void give_back(int64_t records) { left_.fetch_add(records, std::memory_order_relaxed); }
  bool spent() const { return left_.load(std::memory_order_relaxed) <= 0; }

 private:
  alignas(64) std::atomic<int64_t> left_;  // a line of its own, away from what the scans read
};

enum class RangeEnd {
  until,        // the loop began again at `end`, at or after `until`
  end_of_log,   // the log ended (or a 0x1A byte ended it)
  beyond,       // an article begins past kMaxOffset, at `end`
  budget,       // the budget was spent before the article at `end` could be kept
  cancelled,
  given_up,     // the header block of the article at `end` ran on past `give_up`
};

struct RangeScan {
  int64_t from = 0;
  int64_t end = 0;
  RangeEnd how = RangeEnd::end_of_log;
  std::vector<RecordRun> runs;  // seq not yet set
  uint32_t count = 0;
};

// Scans from `from`, where the main loop is to begin, making the records in
// `cursor`. A header block still being read past `give_up` ends the scan: a
// chunk's scan that has read that far into the chunks after it would be joined,
// if at all, only after those were scanned again, and chunk after chunk starting
// inside one header block of megabytes would each read it to its end. `check` runs after each article and now and then while the log is read
// (LogReader), also inside a line of gigabytes: it checks the signals, and may
// throw to end the scan.
RangeScan scan_range(File& log, int64_t from, int64_t until, int64_t give_up, ArenaCursor& cursor,
                     RecordBudget& budget, const std::atomic<bool>& cancel, void (*check)() = nullptr);
