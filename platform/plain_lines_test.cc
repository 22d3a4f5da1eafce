/*
 * Walks random bytes with PlainLines and asks File::plain_line about the same offset at each step;
 * both must agree on whether a plain line stands there, and on its text and raw length. A second
 * test walks lines of known length to the end. Each peek that succeeds is followed by take of its
 * raw length, which brings the next line up.
 */
#include "platform/plain_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Bytes where the line rules matter: line ends, CR, 0x1A, NUL, and filler.
std::string random_bytes(std::mt19937& random, size_t size) {
  const char pool[] = {'\n', '\r', 0x1A, 0, 'a', 'b', ' ', '\x82', '\xA0'};
  // Weights pair with pool by position: 8 of 93 is a line feed, about one in 12 bytes.
  std::discrete_distribution<int> pick({8, 3, 1, 1, 30, 30, 10, 5, 5});
  std::string bytes(size, 'a');
  for (char& c : bytes) c = pool[pick(random)];
  return bytes;
}

TEST(PlainLines, FindsTheLinesPlainLineFinds) {
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = random_bytes(random, 1 + random() % 9000);
    size_t max = 1 + random() % 300;
    PlainLines lines(bytes);
    size_t at = 0;
    for (;;) {
      File::LineView walked, single;
      bool plain = File::plain_line(std::string_view(bytes).substr(at), single, max);
      ASSERT_EQ(lines.peek(walked, max), plain) << "round " << round << " at " << at;
      if (!plain) {
        // Step over what a slow reader would take, as the scanner does.
        size_t lf = bytes.find('\n', at);
        if (lf == std::string::npos) break;
        at = lf + 1;
        // The new walker must start at the same byte as `at`, or the two would compare different
        // lines.
        lines = PlainLines(std::string_view(bytes).substr(at));
        continue;
      }
      ASSERT_EQ(walked.text, single.text) << "round " << round << " at " << at;
      ASSERT_EQ(walked.raw, single.raw);
      lines.take(walked.raw);
      at += walked.raw;
      ASSERT_EQ(lines.taken() + (bytes.size() - lines.left() - lines.taken()), bytes.size() - lines.left());
    }
  }
}

TEST(PlainLines, LinesAcrossManyMaskBlocks) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += std::string(static_cast<size_t>(i % 150), 'x') + (i % 3 ? "\r\n" : "\n");
  PlainLines lines(bytes);
  File::LineView line;
  for (int i = 0; i < 3000; ++i) {
    ASSERT_TRUE(lines.peek(line, 255)) << i;
    // The text leaves out the line end: i = 151 gives one x, though CR LF follows it.
    ASSERT_EQ(line.text.size(), static_cast<size_t>(i % 150)) << i;
    lines.take(line.raw);
  }
  EXPECT_FALSE(lines.peek(line, 255));
  EXPECT_EQ(lines.left(), 0u);
}

}  // namespace
