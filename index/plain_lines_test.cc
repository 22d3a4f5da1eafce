/*
 * Checks the mask search of PlainLines against two slower readings of the same bytes, the line
 * rule applied byte by byte and File::read_line on a scratch file. Random bytes go through all
 * three, with a new PlainLines at each file position. A second test walks one PlainLines from
 * front to end, so that its masks are refilled on the way.
 */
#include "index/plain_lines.h"

#include <gtest/gtest.h>

#include "platform/file.h"
#include "tests/scratch_dir.h"

#include <random>
#include <string>

namespace {

// Bytes where the line rules matter: line ends, CR, 0x1A, NUL, and filler.
std::string random_bytes(std::mt19937& random, size_t size) {
  const char pool[] = {'\n', '\r', 0x1A, 0, 'a', 'b', ' ', '\x82', '\xA0'};
  // Weights out of 93, matched to the pool by position: a line feed comes about every 12 bytes.
  std::discrete_distribution<int> pick({8, 3, 1, 1, 30, 30, 10, 5, 5});
  std::string bytes(size, 'a');
  for (char& c : bytes) c = pool[pick(random)];
  return bytes;
}

// Whether the line at the front of `bytes` is plain and read whole within `max`:
// the rule written out byte by byte.
bool plain_within(std::string_view bytes, size_t max) {
  size_t lf = bytes.find('\n');
  if (lf == std::string_view::npos) return false;
  std::string_view line = bytes.substr(0, lf);
  // Only one CR goes: "a\r\r\n" leaves "a\r", which the next check refuses.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find_first_of(std::string_view("\r\x1A\0", 3)) != std::string_view::npos) return false;
  return line.size() + 1 <= max;
}

TEST(PlainLines, GivesWhatTheFilesOwnLineReadGives) {
  ScratchDir dir;
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = random_bytes(random, 1 + random() % 9000);
    size_t max = 1 + random() % 300;
    write_bytes("f.txt", bytes);
    File file;
    ASSERT_TRUE(file.open("f.txt", "r"));
    char buffer[512];
    for (;;) {
      size_t at = static_cast<size_t>(file.tell());
      if (at >= bytes.size()) break;
      std::string_view rest = std::string_view(bytes).substr(at);
      // The file's own read sets the position, also past lines that peek refuses, so a view may
      // begin inside a line longer than `max`.
      PlainLines lines(rest);
      PlainLine line;
      bool plain = lines.peek(line, max);
      ASSERT_EQ(plain, plain_within(rest, max)) << "round " << round << " at " << at;
      size_t n = file.read_line(buffer, max);
      if (n == 0) break;
      if (plain) {
        ASSERT_EQ(std::string(buffer, n), std::string(line.text) + "\n") << "round " << round << " at " << at;
        ASSERT_EQ(static_cast<size_t>(file.tell()), at + line.raw);
      }
    }
  }
}

TEST(PlainLines, LinesAcrossManyMaskBlocks) {
  std::string bytes;
  // Lengths run from 0 to 149 and every third line has no CR: 228500 bytes, far more than one fill
  // of masks covers.
  for (int i = 0; i < 3000; ++i) bytes += std::string(static_cast<size_t>(i % 150), 'x') + (i % 3 ? "\r\n" : "\n");
  PlainLines lines(bytes);
  PlainLine line;
  for (int i = 0; i < 3000; ++i) {
    ASSERT_TRUE(lines.peek(line, 255)) << i;
    ASSERT_EQ(line.text.size(), static_cast<size_t>(i % 150)) << i;
    lines.take(line.raw);
  }
  EXPECT_FALSE(lines.peek(line, 255));
  EXPECT_EQ(lines.left(), 0u);
}

}  // namespace
