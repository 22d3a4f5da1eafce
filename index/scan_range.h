// The scanner's main loop over one stretch of the log. It begins at a place where
// the loop looks for a separator line and goes on to the first place at or after
// `until` where it looks for one again, so that stretches scanned apart can be
// joined where one's end meets the next one's beginning: from there on both read
// the same lines the same way.
//
// An article is made into a whole record (article_record.h) for as long as the
// log may still fit the standard layout, and into the wide layout's entry
// (wide_layout.h), its group numbered among the stretch's own, once it cannot, or
// once the records the scans may hold in memory are spent: the join then scans
// that stretch again where it needs the records after all.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "index/article_record.h"
#include "index/group_names.h"
#include "index/record_arena.h"
#include "index/wide_layout.h"

class File;

// The standard layout holds at most this many articles, each beginning at most
// this far into the log.
inline constexpr uint64_t kMaxArticles = 65535;
inline constexpr int64_t kMaxOffset = INT32_MAX;
inline constexpr int64_t kNoLimit = INT64_MAX;

// The whole records that the scans running together may still make, so that
// memory stays bounded however long the log. A scan takes its share a few
// records at a time, the fewer the less is left: one shared count touched for
// every article would cost more than the article.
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
  void reset(int64_t records) { left_.store(records, std::memory_order_relaxed); }

 private:
  alignas(64) std::atomic<int64_t> left_;  // a line of its own, away from what the scans read
};

enum class RangeEnd {
  until,       // the loop began again at `end`, at or after `until`
  end_of_log,  // the log ended (or a 0x1A byte ended it)
  cancelled,
  given_up,    // the header block of the article at `end` ran on past `give_up`
};

// How a scan makes its articles.
struct RangeRecords {
  // Null: as many whole records as the stretch holds.
  RecordBudget* budget = nullptr;
  // Set once the log is known to need the wide layout: no more whole records.
  const std::atomic<bool>* wide = nullptr;
};

struct RangeScan {
  int64_t from = 0;
  int64_t end = 0;
  RangeEnd how = RangeEnd::end_of_log;
  uint64_t count = 0;
  // The first articles as whole records, seq not yet set; the counts over
  // kMostLines that their records cannot hold, by their place among them.
  std::vector<RecordRun> runs;
  uint64_t records = 0;
  std::vector<std::pair<uint64_t, int64_t>> long_counts;
  // The articles after them as entries, with their groups among `groups`.
  std::vector<WideEntry> entries;
  std::vector<uint32_t> group_of;
  GroupNames groups;
};

// Scans from `from`, where the main loop is to begin, making the records in
// `cursor`. A header block still being read past `give_up` ends the scan: a
// chunk's scan that has read that far into the chunks after it would be joined,
// if at all, only after those were scanned again, and chunk after chunk starting
// inside one header block of megabytes would each read it to its end. `check`
// runs after each article and now and then while the log is read (LogReader),
// also inside a line of gigabytes: it checks the signals, and may throw to end
// the scan.
RangeScan scan_range(File& log, int64_t from, int64_t until, int64_t give_up, ArenaCursor& cursor,
                     const RangeRecords& records, const std::atomic<bool>& cancel, void (*check)() = nullptr);
