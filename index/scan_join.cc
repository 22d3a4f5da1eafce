#include "index/scan_join.h"

#include <algorithm>

#include "index/index_files.h"
#include "index/record_bytes.h"

bool ScanJoin::wants_records(const RangeScan& scan) const {
  if (!standard() || scan.entries.empty() || out_.count + scan.count > kMaxArticles) return false;
  return std::all_of(scan.entries.begin(), scan.entries.end(),
                     [](const WideEntry& entry) { return entry.offset <= kMaxOffset; });
}

RangeRecords ScanJoin::records() {
  budget_.reset(standard() ? static_cast<int64_t>(kMaxArticles - out_.count) + 1 : 0);
  return {&budget_, &wide_};
}

void ScanJoin::take(RangeScan& scan) {
  if (standard() && (out_.count + scan.count > kMaxArticles || !scan.entries.empty())) go_wide();
  if (standard()) {
    for (const auto& [at, lines] : scan.long_counts) long_counts_.emplace_back(out_.count + at, lines);
    for (RecordRun run : scan.runs) {
      for (ArticleBytes& record : run) put_u16(&record[ArticleRecord::kSeqAt], static_cast<uint16_t>(out_.count++));
      out_.runs.push_back(run);
    }
  } else {
    add_records(scan.runs, scan.long_counts);
    // The stretch's groups in the order of their first article there: those new
    // to the log are numbered in the order of their first article in the log.
    std::vector<uint32_t> number(scan.groups.size());
    for (uint32_t g = 0; g < scan.groups.size(); ++g) number[g] = group_of(scan.groups.field(g).data());
    for (size_t i = 0; i < scan.entries.size(); ++i) {
      add(scan.entries[i].offset, scan.entries[i].lines, number[scan.group_of[i]]);
    }
  }
  place_ = scan.end;
  scan = RangeScan{};
}

ScanResult ScanJoin::result(std::unique_ptr<RecordArena> arena) {
  ScanResult result;
  if (out_.wide) {
    // Everything written out, so that a full disk is known before the result is.
    if (!not_created_ && !scratch_.flush()) out_.wide->failed = true;
  } else {
    out_.arena = std::move(arena);
  }
  result.scratch_not_created = not_created_;
  result.scratch_not_written = out_.wide && out_.wide->failed;
  result.articles = std::move(out_);
  return result;
}

// The log does not fit the standard layout: the records kept so far become
// entries, and the scans make no more records.
void ScanJoin::go_wide() {
  wide_.store(true, std::memory_order_relaxed);
  out_.wide = std::make_unique<WideArticles>();
  if (!scratch_.create_own(kScratchIndexFile, "w+b")) not_created_ = true;
  std::vector<RecordRun> runs = std::move(out_.runs);
  out_.runs.clear();
  out_.count = 0;
  add_records(runs, long_counts_);
  long_counts_.clear();
}

void ScanJoin::add_records(const std::vector<RecordRun>& runs,
                           const std::vector<std::pair<uint64_t, int64_t>>& long_counts) {
  uint64_t at = 0;
  auto next_long = long_counts.begin();
  for (const RecordRun& run : runs) {
    for (const ArticleBytes& record : run) {
      int64_t lines = get_u16(&record[ArticleRecord::kLinesAt]);
      if (next_long != long_counts.end() && next_long->first == at) lines = (next_long++)->second;
      add(get_u32(&record[ArticleRecord::kOffsetAt]), lines, group_of(&record[ArticleRecord::kGroupAt]));
      ++at;
    }
  }
}

uint32_t ScanJoin::group_of(const unsigned char* field) {
  WideArticles& wide = *out_.wide;
  uint32_t g = wide.groups.find_or_add(field);
  if (g == wide.counts.size()) wide.counts.push_back(0);
  return g;
}

void ScanJoin::add(int64_t offset, int64_t lines, uint32_t group) {
  WideArticles& wide = *out_.wide;
  ++wide.counts[group];
  wide.group_of.push_back(group);
  ++out_.count;
  // A write that fails stays failed: the scan is stopped once the join sees it.
  WideEntryBytes bytes = encode(WideEntry{offset, lines});
  if (!not_created_ && !wide.failed && !scratch_.write(bytes.data(), bytes.size())) wide.failed = true;
}
