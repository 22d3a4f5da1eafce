#include "index/scan_range.h"

#include <cstring>
#include <string_view>

#include "index/header_fields.h"
#include "index/log_format.h"
#include "index/log_reader.h"
#include "index/record_bytes.h"
#include "platform/file.h"

namespace {

// The whole records taken from the budget and not made yet; what is left goes
// back at the end, however the scan ends.
struct BudgetShare {
  RecordBudget* budget;
  int64_t left = 0;
  bool take_one() {
    if (!budget) return true;
    if (left == 0) left = budget->take_some();
    if (left == 0) return false;
    --left;
    return true;
  }
  ~BudgetShare() {
    if (budget) budget->give_back(left);
  }
};

// An article in the wide form, its group among the stretch's own.
void add_entry(RangeScan& scan, int64_t start, int64_t lines, const unsigned char* group_field, uint32_t& last_group) {
  if (last_group == UINT32_MAX ||
      std::memcmp(scan.groups.field(last_group).data(), group_field, ArticleRecord::kGroupSize) != 0) {
    last_group = scan.groups.find_or_add(group_field);  // neighbours often share their group
  }
  scan.entries.push_back({start, lines});
  scan.group_of.push_back(last_group);
}

}  // namespace

RangeScan scan_range(File& log, int64_t from, int64_t until, int64_t give_up, ArenaCursor& cursor,
                     const RangeRecords& records, const std::atomic<bool>& cancel, void (*check)()) {
  RangeScan scan;
  scan.from = from;
  log.seek(from);
  // The range usually ends at `until`: reading far past it would read the next
  // range's bytes for nothing.
  struct ExpectedEnd {
    File& log;
    ~ExpectedEnd() { log.expect_end(kNoLimit); }
  } expected_end{log};
  log.expect_end(until);
  BudgetShare share{records.budget};
  LogReader reader(log, check);
  std::string_view line;
  uint32_t last_group = UINT32_MAX;
  GroupField group_field;
  for (;;) {
    int64_t start = reader.tell();
    if (start >= until) {
      scan.end = start;
      scan.how = RangeEnd::until;
      return scan;
    }
    if (!reader.next_line(line)) break;
    if (!is_separator(line)) continue;

    // Whole records come first in a stretch, and only while the standard layout
    // may still hold the log.
    const bool whole = scan.entries.empty() && start <= kMaxOffset &&
                       !(records.wide && records.wide->load(std::memory_order_relaxed));
    Separator separator = parse_separator(line);
    ArticleBytes* record = nullptr;
    if (whole) {
      record = &cursor.next();
      put_u16(&(*record)[ArticleRecord::kLiveAt], 1);
      put_u16(&(*record)[ArticleRecord::kNumberAt], static_cast<uint16_t>(separator.number));
      put_line_text(&(*record)[ArticleRecord::kGroupAt], ArticleRecord::kGroupSize, separator.group);
    } else {
      group_field.fill(0);
      put_line_text(group_field.data(), ArticleRecord::kGroupSize, separator.group);
    }
    int64_t lines = 1;
    HeaderRead header = read_header_fields(reader, give_up, record, lines);
    if (header != HeaderRead::kept) {
      if (record) cursor.give_back_last();
      if (header == HeaderRead::cancelled) continue;
      scan.end = start;
      scan.how = RangeEnd::given_up;
      return scan;
    }
    lines += reader.count_body();

    scan.end = start;
    if (cancel.load(std::memory_order_relaxed)) {
      if (record) cursor.give_back_last();
      scan.how = RangeEnd::cancelled;
      return scan;
    }
    if (record && !share.take_one()) {
      // No whole record is to be had: this one and those after it as entries.
      std::memcpy(group_field.data(), &(*record)[ArticleRecord::kGroupAt], ArticleRecord::kGroupSize);
      cursor.give_back_last();
      record = nullptr;
    }
    if (record) {
      put_u32(&(*record)[ArticleRecord::kOffsetAt], static_cast<uint32_t>(start));
      put_u16(&(*record)[ArticleRecord::kLinesAt],
              static_cast<uint16_t>(std::min(lines, ArticleRecord::kMostLines)));
      if (lines > ArticleRecord::kMostLines) scan.long_counts.emplace_back(scan.records, lines);
      add_to_runs(scan.runs, *record);
      ++scan.records;
    } else {
      add_entry(scan, start, lines, group_field.data(), last_group);
    }
    ++scan.count;
    if (check) check();
  }
  scan.end = reader.tell();
  scan.how = RangeEnd::end_of_log;
  return scan;
}
