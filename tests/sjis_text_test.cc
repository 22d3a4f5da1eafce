// The conversions the tests write their expectations with.
#include "tests/sjis_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(SjisText, ConvertsBothWaysWhateverTheTextGrowsTo) {
  const std::string kana = "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3\xEF\xBD\xB4\xEF\xBD\xB5";  // ｱｲｳｴｵ
  struct Case {
    std::string utf8;
    std::string sjis;
  };
  const Case cases[] = {
      {"", ""},
      {"abc\r\n", "abc\r\n"},
      {"\xE3\x81\x82", "\x82\xA0"},                                // あ: three bytes become two
      {kana, "\xB1\xB2\xB3\xB4\xB5"},                              // one byte each becomes three
      {repeated(kana, 1000), repeated("\xB1\xB2\xB3\xB4\xB5", 1000)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sjis(c.utf8), c.sjis);
    EXPECT_EQ(utf8(c.sjis), c.utf8);
  }
}

TEST(SjisText, ATextThatDoesNotConvertThrows) {
  EXPECT_THROW(sjis("\xF0\x9F\x98\x80"), std::invalid_argument);  // an emoji has no Shift-JIS form
  EXPECT_THROW(utf8("\x82"), std::invalid_argument);              // a lead byte alone
}

}  // namespace
