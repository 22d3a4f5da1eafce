#include "platform/code_converter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "あい" and "〓" in UTF-8, Shift-JIS and ISO-2022-JP.
const std::string kUtf8 = "\xE3\x81\x82\xE3\x81\x84";
const std::string kSjis = "\x82\xA0\x82\xA2";
const std::string kJis = "\x1B$B$\"$$\x1B(B";

TEST(CodeConverter, ConvertsUpToTheFirstSequenceThatDoesNot) {
  struct Case {
    const char* to;
    const char* from;
    std::string in;
    std::string out;
    size_t taken;
  } cases[] = {
      {"CP932", "UTF-8", kUtf8, kSjis, 6},
      {"UTF-8", "CP932", kSjis, kUtf8, 4},
      // A stray trail byte stops it; a character cut off at the end too.
      {"UTF-8", "CP932", "a\x82\xA0\xFF\x82\xA2", "a\xE3\x81\x82", 3},
      {"UTF-8", "CP932", "a\x82", "a", 1},
      // The shift state at the end is dropped, not written out.
      {"ISO-2022-JP", "UTF-8", kUtf8, kJis.substr(0, 7), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.to) + " from " + c.from);
    CodeConverter converter(c.to, c.from);
    ASSERT_TRUE(converter.ok());
    // Twice, as nothing of the first run is left for the second.
    for (int run = 0; run < 2; ++run) {
      std::string out = "before:";
      EXPECT_EQ(converter.convert(c.in, out), c.taken);
      EXPECT_EQ(out, "before:" + c.out);
    }
  }
}

TEST(CodeConverter, OneCharacterWithTheShiftStatePutBack) {
  CodeConverter to_jis("ISO-2022-JP", "UTF-8");
  ASSERT_TRUE(to_jis.ok());
  char out[16];
  struct Case {
    std::string in;
    size_t room;
    std::string out;  // empty: no conversion
  } cases[] = {
      {kUtf8.substr(0, 3), sizeof out, "\x1B$B$\"\x1B(B"},
      {"\xE2\x82\xAC", sizeof out, ""},               // the euro sign: JIS has none
      {kUtf8.substr(0, 3), 5, ""},                      // no room for the escape back
      {kUtf8.substr(3, 3), sizeof out, "\x1B$B$$\x1B(B"},  // nothing left behind by the two before
      {"a", sizeof out, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    size_t n = to_jis.convert_one(c.in.data(), c.in.size(), out, c.room);
    EXPECT_EQ(std::string(out, n), c.out);
  }
}

TEST(CodeConverter, NoneBetweenSetsTheLibraryDoesNotKnow) {
  CodeConverter converter("NO-SUCH-SET", "UTF-8");
  EXPECT_FALSE(converter.ok());
  std::string out;
  EXPECT_EQ(converter.convert("abc", out), 0u);
  EXPECT_EQ(out, "");
  char one[8];
  EXPECT_EQ(converter.convert_one("a", 1, one, sizeof one), 0u);
}

}  // namespace
