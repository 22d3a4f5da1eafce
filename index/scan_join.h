// ScanJoin takes the scans of the log's stretches in log order, each beginning
// where the one before ended, and keeps their articles: as whole records while
// the standard layout may still hold the log, and from the first article it
// cannot on (the 65,536th, or one that begins 2 GiB into the log) as the wide
// layout's entries, written into the scratch file as they come, the records
// kept so far turned into entries first. One thread joins at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "index/record_arena.h"
#include "index/scan_range.h"
#include "index/scanned_articles.h"

// What the join of all the stretches gives.
struct ScanResult {
  ScannedArticles articles;  // seq set
  // The wide layout's scratch file could not be made, or did not take the
  // entries whole (a full disk): the scan was stopped there.
  bool scratch_not_created = false;
  bool scratch_not_written = false;
};

class ScanJoin {
 public:
  // The wide layout's entries go into `scratch`, made when the log goes wide.
  explicit ScanJoin(File& scratch) : scratch_(scratch) {}

  // Where the next stretch's scan must begin to be joined as it stands.
  int64_t place() const { return place_; }
  // How the join's own scans make their articles: whole records for as many
  // more articles as the standard layout holds, and one more, so that a stretch
  // the layout holds is all records and one it does not takes the log wide.
  RangeRecords records();
  // Set once the log takes the wide layout, for the scans to make no more records.
  const std::atomic<bool>& wide_flag() const { return wide_; }
  bool failed() const { return not_created_ || (out_.wide && out_.wide->failed); }

  // Whether `scan` is to be scanned again for records: its entries were made
  // only for want of records, while the standard layout may still hold the log.
  bool wants_records(const RangeScan& scan) const;
  // Takes a scan that begins at place(), and empties it.
  void take(RangeScan& scan);
  // The records lie in `arena`, which the result keeps where they are wanted.
  ScanResult result(std::unique_ptr<RecordArena> arena);

 private:
  bool standard() const { return !out_.wide; }
  void go_wide();
  // Whole records as entries; `long_counts` the counts over what a record
  // holds, by the records' places among them.
  void add_records(const std::vector<RecordRun>& runs, const std::vector<std::pair<uint64_t, int64_t>>& long_counts);
  uint32_t group_of(const unsigned char* field);
  void add(int64_t offset, int64_t lines, uint32_t group);

  File& scratch_;
  ScannedArticles out_;
  int64_t place_ = 0;
  std::atomic<bool> wide_{false};  // read by the scans
  RecordBudget budget_{0};         // the join's own scans'
  bool not_created_ = false;
  // The standard records' counts over what a record holds, by seq.
  std::vector<std::pair<uint64_t, int64_t>> long_counts_;
};
