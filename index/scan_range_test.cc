#include "index/scan_range.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "index/record_arena.h"
#include "platform/file.h"
#include "tests/file_bytes.h"
#include "tests/scratch_dir.h"

namespace {

struct Scanned {
  RangeEnd how;
  int64_t end;
  uint64_t count;
};

Scanned scan(const std::string& log, int64_t from, int64_t until, int64_t give_up) {
  write_bytes("log.txt", log);
  File file;
  EXPECT_TRUE(file.open("log.txt", "r"));
  RecordArena arena(16);
  ArenaCursor cursor(arena);
  RecordBudget budget(100);
  std::atomic<bool> cancel{false};
  RangeScan range = scan_range(file, from, until, give_up, cursor, {&budget}, cancel);
  return {range.how, range.end, range.count};
}

// A chunk's scan gives up on a header block that runs on past its limit, there
// and only there: separators inside the block are header lines all the same,
// and a block that ends in time, or a long body, is scanned through.
TEST(ScanRange, GivesUpOnAHeaderBlockThatRunsPastItsLimit) {
  ScratchDir dir;
  const std::string first = "=== <1> g\n---\nbody\n";
  std::string open = "=== <2> g\nSubject: no end\n";
  for (int i = 0; i < 50; ++i) open += "=== <3> g\nx\n";
  const std::string closed = open + "---\n";
  const int64_t second = static_cast<int64_t>(first.size());
  const std::string body(5000, 'b');

  const struct {
    const char* what;
    std::string log;
    int64_t give_up;
    RangeEnd how;
    int64_t end;
    uint64_t count;
  } cases[] = {
      {"past the limit", first + open, 300, RangeEnd::given_up, second, 1},
      {"no limit", first + open, kNoLimit, RangeEnd::end_of_log, static_cast<int64_t>((first + open).size()), 2},
      {"ended at the limit", first + closed, static_cast<int64_t>((first + closed).size()), RangeEnd::end_of_log,
       static_cast<int64_t>((first + closed).size()), 2},
      {"a long body is no header", first + "=== <4> g\n---\n" + body + "\n", 100, RangeEnd::end_of_log,
       static_cast<int64_t>(first.size() + 14 + body.size() + 1), 2},
  };
  for (const auto& c : cases) {
    Scanned got = scan(c.log, 0, kNoLimit, c.give_up);
    EXPECT_EQ(got.how, c.how) << c.what;
    EXPECT_EQ(got.end, c.end) << c.what;
    EXPECT_EQ(got.count, c.count) << c.what;
  }
}

}  // namespace
