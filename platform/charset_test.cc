#include "platform/charset.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "platform/console.h"
#include "tests/console_testing.h"

namespace {

// What the terminal is sent for one write in the given locale.
std::string sent(const char* locale, void (*write)(std::string_view), const std::string& bytes) {
  ConsoleForTest console(locale, ConsoleForTest::On::pipes);
  write(bytes);
  return console.output();
}

TEST(Charset, LogTextShowsInTheTerminalsCharacterSetAtOneColumnAByte) {
  struct Case {
    std::string sjis;
    std::string utf8;  // under C.UTF-8
    std::string c;     // under C, where the terminal may be a Shift-JIS one
  } cases[] = {
      {"\x93\xFA\x96\x7B\x8C\xEA", "日本語", "\x93\xFA\x96\x7B\x8C\xEA"},
      {"\xB1\xB2\xDF", "ｱｲﾟ", "\xB1\xB2\xDF"},  // half-width katakana
      {"100%d %s", "100%d %s", "100%d %s"},
      {"\x81\x98", "§ ", "\x81\x98"},      // one column wide in UTF-8: a blank keeps the second
      {"\x81\x8B\x87\x40", "° ① ", "\x81\x8B\x87\x40"},
      {"\x85\x40", "??", "\x85\x40"},      // no character in CP932
      {"ab\x93", "ab?", "ab?"},            // a lead byte cut off at the end
      {"\x93\x07", "??", "??"},            // a lead byte never swallows a control byte
      {"\x93\x09", "? ", "? "},
      {"\x93 a", "? a", "? a"},            // nor a byte outside the trail range
      {"\x93\xFD\x96\x7B", "??本", "??\x96\x7B"},
      {"\x81\x7F", "??", "??"},
      {"\x1B[2J", "?[2J", "?[2J"},
      {std::string("a\0b\x07\x7F\r\n", 7), "a?b????", "a?b????"},
      {"a\tb", "a b", "a b"},
      {"\x80\xA0\xFD\xFE\xFF", "?????", "?????"},
      {"\x9B", "?", "?"},                  // 8-bit CSI on some terminals
      {"\x9B\x41", "妁", "\x9B\x41"},       // but a lead byte when a trail byte follows
      {"\x81\x81\x40", "＝@", "\x81\x81\x40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown_bytes(c.sjis));
    EXPECT_EQ(shown_bytes(sent("C.UTF-8", console_write_text, c.sjis)), shown_bytes(c.utf8));
    EXPECT_EQ(shown_bytes(sent("C", console_write_text, c.sjis)), shown_bytes(c.c));
  }
}

TEST(Charset, NoBlankWhereTheTerminalDrawsAmbiguousCharactersWide) {
  ConsoleForTest console("C.UTF-8", ConsoleForTest::On::pipes);
  Charset charset("UTF-8");
  struct Case {
    std::string sjis;
    std::string narrow;
    std::string wide;
  } cases[] = {
      {"\x81\xA6\x81\x9B\x81\xA2\x81\xA8\x81\x63", "※ ○ △ → … ", "※○△→…"},
      {"\x87\x40\x83\xBF\x84\x44", "① α Д ", "①αД"},
      {"\x93\xFA\xB1" "a", "日ｱa", "日ｱa"},  // wide and half-width as ever
      {"\x85\x40", "??", "??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown_bytes(c.sjis));
    std::string shown;
    charset.convert(c.sjis, false, shown);  // the narrow forms go into the cache first
    EXPECT_EQ(shown, c.narrow);
    charset.set_ambiguous_wide(true);
    shown.clear();
    charset.convert(c.sjis, false, shown);
    EXPECT_EQ(shown, c.wide);
    charset.set_ambiguous_wide(false);
    shown.clear();
    charset.convert(c.sjis, true, shown);
    EXPECT_EQ(shown, c.narrow);
  }
  for (const char* name : {"UTF-8", "utf8", "UTF8"}) EXPECT_TRUE(charset_is_utf8(name)) << name;
  for (const char* name : {"EUC-JP", "ANSI_X3.4-1968", "UTF-16", ""}) EXPECT_FALSE(charset_is_utf8(name)) << name;
}

TEST(Charset, TheBlankGoesWhereTheTerminalDrawsOneColumn) {
  ConsoleForTest console("C.UTF-8", ConsoleForTest::On::pipes);
  // The case above rests on these widths.
  EXPECT_EQ(wcwidth(L'\u00A7'), 1);  // §
  EXPECT_EQ(wcwidth(L'\u00B0'), 1);  // °
  EXPECT_EQ(wcwidth(L'\u2460'), 1);  // ①
  EXPECT_EQ(wcwidth(L'\u65E5'), 2);  // 日
  EXPECT_EQ(wcwidth(L'\uFF71'), 1);  // ｱ
}

TEST(Charset, TheProgramsOwnTextKeepsItsControlBytes) {
  struct Case {
    std::string bytes;
    std::string utf8;
    std::string c;
  } cases[] = {
      {"\x1B[2J\x1B[5;10H\x1B[7m\x1B[31m\x1B[33m\x1B[m", "\x1B[2J\x1B[5;10H\x1B[7m\x1B[31m\x1B[33m\x1B[m",
       "\x1B[2J\x1B[5;10H\x1B[7m\x1B[31m\x1B[33m\x1B[m"},
      {"\x1B[7m\x93\xFA\x96\x7B\x1B[m\r\n", "\x1B[7m日本\x1B[m\r\n", "\x1B[7m\x93\xFA\x96\x7B\x1B[m\r\n"},
      {"\x81\x40\x88\xF8\x97\x70\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48\n", "　引用しますか？\n",
       "\x81\x40\x88\xF8\x97\x70\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48\n"},
      {"\x93\x1B[m", "?\x1B[m", "\x93\x1B[m"},  // a Shift-JIS terminal gets the program's bytes as they are
      {"\x80\xFF", "??", "\x80\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown_bytes(c.bytes));
    EXPECT_EQ(shown_bytes(sent("C.UTF-8", console_write, c.bytes)), shown_bytes(c.utf8));
    EXPECT_EQ(shown_bytes(sent("C", console_write, c.bytes)), shown_bytes(c.c));
  }
}

TEST(Charset, ShiftJisTerminalsAndTheCLocaleTakeTheBytesAsTheyAre) {
  struct Case {
    const char* codeset;
    bool passes;
  } cases[] = {
      {"ANSI_X3.4-1968", true}, {"SHIFT_JIS", true}, {"SJIS", true},   {"CP932", true},
      {"WINDOWS-31J", true},    {"Shift-JIS", true}, {"UTF-8", false}, {"EUC-JP", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeset);
    EXPECT_EQ(Charset(c.codeset).passes_through(), c.passes);
  }
}

}  // namespace
