#include "text/screen_line_reader.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(reader.carried, 0) << "a carried byte outlives the text";
  return cuts;
}

std::string s(size_t n, char c = 'a') { return std::string(n, c); }
const std::string kKanji = "\x8A\xBF";  // 漢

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

}  // namespace
