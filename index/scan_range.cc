#include "index/scan_range.h"

#include <cstring>
#include <string_view>

#include "index/log_format.h"
#include "index/log_reader.h"
#include "index/record_bytes.h"
#include "platform/file.h"

namespace {

constexpr int kMaxLines = 32767;

enum class HeaderRead { kept, cancelled, given_up };

// The header block after the separator: the texts it names go into the record.
// A cancel marker drops the article.
HeaderRead read_header(LogReader& reader, int64_t give_up, ArticleBytes& record, int& lines) {
  std::string_view line;
  bool taken[4] = {};  // a header met again replaces the text of the one before
  while (reader.next_line(line)) {
    if (reader.tell() > give_up) return HeaderRead::given_up;
    ++lines;
    if (is_cancel_marker(line)) return HeaderRead::cancelled;
    if (ends_header(line)) break;
    std::string_view text;
    size_t at = 0, size = 0;
    Header header = header_field(line, text);
    switch (header) {
      case Header::subject: at = ArticleRecord::kSubjectAt; size = ArticleRecord::kSubjectSize; break;
      case Header::message_id: at = ArticleRecord::kMessageIdAt; size = ArticleRecord::kMessageIdSize; break;
      case Header::from:
        at = ArticleRecord::kFromAt;
        size = ArticleRecord::kFromSize;
        if (taken[static_cast<int>(header)]) {
          std::memset(&record[ArticleRecord::kAddressAt], 0, ArticleRecord::kAddressSize);
        }
        put_line_text(&record[ArticleRecord::kAddressAt], ArticleRecord::kAddressSize, take_address(text));
        break;
      case Header::none: break;
    }
    if (size != 0) {
      if (taken[static_cast<int>(header)]) std::memset(&record[at], 0, size);
      taken[static_cast<int>(header)] = true;
      put_line_text(&record[at], size, text);
    }
  }
  return HeaderRead::kept;
}

}  // namespace

RangeScan scan_range(File& log, int64_t from, int64_t until, int64_t give_up, ArenaCursor& cursor,
                     RecordBudget& budget, const std::atomic<bool>& cancel, void (*check)()) {
  RangeScan scan;
  scan.from = from;
  log.seek(from);
  // The range usually ends at `until`: reading far past it would read the next
  // range's bytes for nothing. What is left of the budget taken goes back at the
  // end, however the scan ends.
  struct BudgetShare {
    File& log;
    RecordBudget& budget;
    int64_t left = 0;  // records taken from the budget and not made yet
    bool take_one() {
      if (left == 0) left = budget.take_some();
      if (left == 0) return false;
      --left;
      return true;
    }
    ~BudgetShare() {
      log.expect_end(kNoLimit);
      budget.give_back(left);
    }
  } share{log, budget};
  log.expect_end(until);
  LogReader reader(log, check);
  std::string_view line;
  for (;;) {
    int64_t start = reader.tell();
    if (start >= until) {
      scan.end = start;
      scan.how = RangeEnd::until;
      return scan;
    }
    if (!reader.next_line(line)) break;
    if (!is_separator(line)) continue;

    ArticleBytes& record = cursor.next();
    Separator separator = parse_separator(line);
    put_u16(&record[ArticleRecord::kLiveAt], 1);
    put_u16(&record[ArticleRecord::kNumberAt], static_cast<uint16_t>(separator.number));
    put_line_text(&record[ArticleRecord::kGroupAt], ArticleRecord::kGroupSize, separator.group);
    int lines = 1;
    HeaderRead header = read_header(reader, give_up, record, lines);
    if (header != HeaderRead::kept) {
      cursor.give_back_last();
      if (header == HeaderRead::cancelled) continue;
      scan.end = start;
      scan.how = RangeEnd::given_up;
      return scan;
    }
    lines += reader.count_body();

    scan.end = start;
    RangeEnd stop = start > kMaxOffset                         ? RangeEnd::beyond
                    : cancel.load(std::memory_order_relaxed) ? RangeEnd::cancelled
                    : !share.take_one()                    ? RangeEnd::budget
                                                             : RangeEnd::until;
    if (stop != RangeEnd::until) {
      cursor.give_back_last();
      scan.how = stop;
      return scan;
    }
    put_u32(&record[ArticleRecord::kOffsetAt], static_cast<uint32_t>(start));
    put_u16(&record[ArticleRecord::kLinesAt], static_cast<uint16_t>(lines > kMaxLines ? kMaxLines : lines));
    add_to_runs(scan.runs, record);
    ++scan.count;
    if (check) check();
  }
  scan.end = reader.tell();
  scan.how = RangeEnd::end_of_log;
  return scan;
}
