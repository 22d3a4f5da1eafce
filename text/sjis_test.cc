#include "text/sjis.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

TEST(ByteTypeAt, ClassesBytesByWalkingFromTheStart) {
  struct Case {
    std::string_view text;
    size_t n;
    int type;
  } cases[] = {
      {"abc", 1, 0},
      {"\x82\xA0", 0, 1},          // lead byte
      {"\x82\xA0", 1, 2},          // its trail
      {"\x82\x82\xA0", 1, 2},      // a lead-range byte after a lead is a trail
      {"\x82\x82\x82\xA0", 2, 1},  // ...so the walk pairs bytes from the start
      {"\x82\x0A", 1, -1},         // no trail after a lead
      {"\x82" "a", 1, 2},          // 0x61 lies in the trail range
      {"a\x7F", 1, 0},
      {"\x81\x7F", 1, -1},
      {"\xA0\xDF", 1, 0},          // half-width katakana are single bytes
      {"abc", 3, -1},              // past the end
      {std::string_view("a\0b", 3), 2, -1},  // the text ends at its NUL
      {"", 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(byte_type_at(c.text, c.n), c.type) << testing::PrintToString(std::string(c.text)) << " at " << c.n;
  }
}

TEST(FitField, CutsAtACharacterBoundary) {
  EXPECT_EQ(fit_field("abcdef", 4), "abc");
  EXPECT_EQ(fit_field("abc", 4), "abc");
  EXPECT_EQ(fit_field("ab\x82\xA0", 4), "ab");        // would keep half a character
  EXPECT_EQ(fit_field("a\x82\xA0z", 4), "a\x82\xA0");  // whole character kept
  EXPECT_EQ(fit_field(std::string_view("ab\0cd", 5), 8), "ab");
  EXPECT_EQ(fit_field("abc", 1), "");
}

TEST(IsLeadAt, AgreesWithTheWalkOnAnyBytes) {
  // Bytes drawn mostly from the ranges where pairing matters, NUL now and then.
  std::mt19937 random(7);
  const unsigned char pool[] = {0x81, 0x82, 0x9F, 0xE0, 0xFC, 0x8A, 0x40, 0x7E, 0x7F, 0x80, 0xA0, 0xDF,
                                0xFD, 'a', ' ', '\n', 0x00, 0x5C};
  for (int round = 0; round < 20000; ++round) {
    std::string text(1 + random() % 90, ' ');
    for (char& c : text) c = static_cast<char>(pool[random() % sizeof pool]);
    size_t n = random() % (text.size() + 2);
    ASSERT_EQ(is_lead_at(text, n), byte_type_at(text, n) == 1) << testing::PrintToString(text) << " at " << n;
  }
}
