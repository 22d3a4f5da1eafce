/*
 * Checks the cutting of text into screen rows, first on files and then by comparing the two
 * cutters. A table of texts is written out, read back to the end and compared with the expected
 * pieces and counts. A second test returns to each saved position with the reader state saved
 * beside it and expects the same piece again. The last one feeds random lines to read_screen_line
 * and cut_line from the same starting state, and compares pieces, offsets and final state.
 */
#include "text/screen_line_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/scratch_dir.h"

namespace {

struct Cut {
  std::string piece;
  bool counts;
  bool operator==(const Cut&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints the bytes
// escaped and marks the pieces that do not count.
void PrintTo(const Cut& c, std::ostream* os) {
  *os << testing::PrintToString(c.piece) << (c.counts ? "" : " (uncounted)");
}

std::vector<Cut> cut(const std::string& bytes) {
  write_bytes("text.txt", bytes);
  File f;
  EXPECT_TRUE(f.open("text.txt", "r"));
  ScreenLineReader reader;
  begin(reader);
  Piece piece;
  std::vector<Cut> cuts;
  while (read_screen_line(reader, f, piece)) cuts.push_back({std::string(piece.text()), piece.counts});
  // The failing read that ends the loop clears the carry. After 79 letters and 8A, the first read
  // carries 8A and the second gets nothing and drops it.
  EXPECT_EQ(reader.carried, 0) << "a carried byte outlives the text";
  return cuts;
}

std::string s(size_t n, char c = 'a') { return std::string(n, c); }
const std::string kKanji = "\x8A\xBF";  // 漢

// Lengths are bytes as read, line feed included: 79 letters and a line feed make 80, so an empty
// line after them does not count. A carried byte in front of a line feed makes the piece two bytes
// long, and it counts.
TEST(ScreenLineReader, CutsAndCountsLikeTheScreenDoes) {
  ScratchDir dir;
  struct Case {
    const char* what;
    std::string text;
    std::vector<Cut> cuts;
  } cases[] = {
      {"short line", s(50) + "\n", {{s(50) + "\n", true}}},
      {"empty line", "\n", {{"\n", true}}},
      {"80 bytes", s(80) + "\n", {{s(80), true}, {"\n", false}}},
      {"81 bytes", s(81) + "\n", {{s(80), true}, {"a\n", true}}},
      {"160 bytes", s(160) + "\n", {{s(80), true}, {s(80), true}, {"\n", false}}},
      {"lead byte at byte 79 is carried", s(79) + kKanji + "\n", {{s(79), true}, {kKanji + "\n", true}}},
      {"trail byte at byte 79 stays", s(78) + kKanji + "\n", {{s(78) + kKanji, true}, {"\n", false}}},
      {"79 bytes then an empty line", s(79) + "\n\n", {{s(79) + "\n", true}, {"\n", false}}},
      {"empty line after a short one", "ab\n\n", {{"ab\n", true}, {"\n", true}}},
      {"last line without a line feed", "ab\ncd", {{"ab\n", true}, {"cd", true}}},
      {"0x1A ends the text", "ab\n\x1A" "cd\n", {{"ab\n", true}}},
      {"CR LF", s(80) + "\r\n" + "b\r\n", {{s(80), true}, {"\n", false}, {"b\n", true}}},
      {"a lead byte closing the file at byte 79 is dropped", s(79) + "\x8A", {{s(79), true}}},
      {"a lead-range byte that is a trail stays", s(78) + "\x8A\x8A\n",
       {{s(78) + "\x8A\x8A", true}, {"\n", false}}},
      {"the walk pairs bytes from the start", s(77) + "\x8A\x8A\x8A\n",
       {{s(77) + "\x8A\x8A", true}, {"\x8A\n", true}}},
      {"carried byte, then a short rest", s(79) + kKanji + kKanji + "\n",
       {{s(79), true}, {kKanji + kKanji + "\n", true}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cut(c.text), c.cuts) << c.what;
  }
}

TEST(ScreenLineReader, APositionSavedWithTheReaderReadsTheSamePiecesAgain) {
  ScratchDir dir;
  write_bytes("text.txt", s(79) + kKanji + "xyz\r\n" + s(80) + "\r\n\r\nend\r\n");
  File f;
  ASSERT_TRUE(f.open("text.txt", "r"));
  ScreenLineReader reader;
  begin(reader);
  Piece piece;
  std::vector<std::pair<int64_t, ScreenLineReader>> places;
  std::vector<Cut> first;
  for (;;) {
    // Taken before the read, and both halves are needed: after the first piece the file stands
    // past 8A, which is then held only in the reader. The last entry belongs to the read that
    // fails, so places ends up one longer than first.
    places.push_back({f.tell(), reader});
    if (!read_screen_line(reader, f, piece)) break;
    first.push_back({std::string(piece.text()), piece.counts});
  }
  for (size_t i = 0; i < first.size(); ++i) {
    f.seek(places[i].first);
    reader = places[i].second;
    ASSERT_TRUE(read_screen_line(reader, f, piece));
    EXPECT_EQ((Cut{std::string(piece.text()), piece.counts}), first[i]) << "piece " << i;
  }
}

TEST(ScreenLineReader, ALineInMemoryIsCutAsTheFileReaderCutsIt) {
  // Random lines of lead-range, trail-range and single bytes, read both ways from
  // any reader state.
  ScratchDir dir;
  std::mt19937 random(5);
  // No line feed in the pool, so each random string stays a single line for both readers.
  const unsigned char pool[] = {'a', ' ', '=', 0x81, 0x8A, 0x9F, 0xE0, 0xFC, 0x40, 0xA0, 0xDF, 0x00};
  for (int round = 0; round < 2000; ++round) {
    std::string line(random() % 260, 'a');
    for (char& c : line) c = static_cast<char>(pool[random() % sizeof pool]);
    if (random() % 4 == 0) line.replace(0, std::min<size_t>(4, line.size()), "=== ");
    ScreenLineReader start;
    // Half the rounds start after a full piece, the one case where a lone line feed does not
    // count. The carry is drawn separately, so states that no read leaves behind, such as a carry
    // after a short piece, are tried too.
    start.previous_length = static_cast<uint16_t>(random() % 2 ? 80 : random() % 80);
    start.carried = random() % 3 == 0 ? static_cast<uint8_t>(0x8A) : 0;

    write_bytes("line.txt", line + "\n");
    File f;
    ASSERT_TRUE(f.open("line.txt", "r"));
    ScreenLineReader by_file = start;
    std::vector<std::pair<std::string, bool>> from_file;
    std::vector<size_t> starts;
    Piece piece;
    for (;;) {
      // The file holds just this line, so the position before a read is the offset that cut_line
      // reports as `at`.
      size_t at = static_cast<size_t>(f.tell());
      if (!read_screen_line(by_file, f, piece)) break;
      std::string text(piece.text());
      if (!text.empty() && text.back() == '\n') text.pop_back();
      from_file.push_back({text, piece.counts});
      starts.push_back(at);
      // Looks at the piece, since the line feed has already been taken off the copy in text.
      if (piece.text().back() == '\n') break;
    }

    ScreenLineReader in_memory = start;
    std::vector<std::pair<std::string, bool>> from_memory;
    std::vector<size_t> memory_starts;
    size_t end = cut_line(in_memory, line, [&](std::string_view text, bool counts, size_t at) {
      from_memory.push_back({std::string(text), counts});
      memory_starts.push_back(at);
      return true;
    });
    ASSERT_EQ(from_memory, from_file) << testing::PrintToString(line);
    ASSERT_EQ(memory_starts, starts);
    ASSERT_EQ(end, line.size() + 1);
    // The state left behind must match as well, because the next line would be cut from it.
    ASSERT_EQ(in_memory.carried, by_file.carried);
    ASSERT_EQ(in_memory.previous_length, by_file.previous_length);
  }
}

}  // namespace
