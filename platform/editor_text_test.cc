#include "platform/editor_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/shown_bytes.h"

namespace {

// A character in UTF-8, for the private-use plane that no literal here spells.
std::string utf8(char32_t point) {
  std::string out;
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | point >> 6);
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | point >> 12);
    out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | point >> 18);
    out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
  return out;
}

std::string to_utf8(const std::string& sjis) {
  EditorText text = editor_text_from_sjis(sjis, "UTF-8");
  EXPECT_EQ(text.stop, EditorTextStop::kNone) << shown_bytes(sjis);
  return text.bytes;
}

std::string from_utf8(const std::string& text, bool marked = false) {
  EditorText sjis = sjis_from_editor_text(text, "UTF-8", marked);
  EXPECT_EQ(sjis.stop, EditorTextStop::kNone) << shown_bytes(text);
  return sjis.bytes;
}

TEST(EditorText, BytesThatCp932LeavesUndefinedTravelAsPrivateUseCharacters) {
  struct Case {
    const char* what;
    std::string sjis;
    std::string utf8;
  } cases[] = {
      {"Japanese and ASCII", "\x93\xFA\x96\x7B abc \xB1\n", "日本 abc ｱ\n"},
      {"the user-defined area, which CP932 has in the BMP's private use", "\xF0\x40", utf8(0xE000)},
      {"a pair CP932 leaves undefined", "a\x85\x40" "b", "a" + utf8(0xF8540) + "b"},
      {"a JIS X 0213 kanji", "\x88\x9E\r\n", utf8(0xF889E) + "\r\n"},
      {"the last pair there is", "\xFC\xFC", utf8(0xFFCFC)},
      {"bytes that are never a character", "\x80\xA0\xFD\xFE\xFF", utf8(0xF0080) + utf8(0xF00A0) + utf8(0xF00FD) +
                                                                      utf8(0xF00FE) + utf8(0xF00FF)},
      {"a lead byte before a byte outside the trail range", "\x93\x07\x81\x7F",
       utf8(0xF0093) + "\x07" + utf8(0xF0081) + "\x7F"},
      {"a lead byte cut off at the end", "ab\x93", "ab" + utf8(0xF0093)},
      {"a lead byte before a line end", "\x93\n\x94", utf8(0xF0093) + "\n" + utf8(0xF0094)},
      {"NUL bytes", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown_bytes(to_utf8(c.sjis)), shown_bytes(c.utf8));
    EXPECT_EQ(shown_bytes(from_utf8(c.utf8)), shown_bytes(c.sjis));
  }
}

// Every byte and every pair of a lead and a trail byte, between other text: what
// goes to the editor comes back the same length, and as the same text, and the
// bytes that CP932 leaves undefined come back exactly. (Characters CP932 has
// under two codes come back under one of them.)
TEST(EditorText, EveryByteAndPairComesBackAsItWas) {
  int undefined = 0;
  for (unsigned lead = 0; lead <= 0xFF; ++lead) {
    for (unsigned trail = 0; trail <= 0x100; ++trail) {
      std::string sjis = "x" + std::string(1, static_cast<char>(lead));
      if (trail <= 0xFF) sjis += static_cast<char>(trail);
      sjis += "\r\n";
      const std::string shown = to_utf8(sjis);
      const std::string back = from_utf8(shown);
      ASSERT_EQ(back.size(), sjis.size()) << shown_bytes(sjis);
      ASSERT_EQ(to_utf8(back), shown) << shown_bytes(sjis);
      if (shown.find('\xF3') != std::string::npos) {
        ++undefined;
        ASSERT_EQ(shown_bytes(back), shown_bytes(sjis));
      }
    }
  }
  EXPECT_GT(undefined, 10000);
}

TEST(EditorText, TextBackInShiftJisStopsWhereShiftJisHasNoFormUnlessMarked) {
  struct Case {
    const char* what;
    std::string text;
    std::string stopped;  // what comes out before the stop
    std::string marked;
  } cases[] = {
      {"an emoji", "ok\n表 😀 end\n", "ok\n\x95\x5C ", "ok\n\x95\x5C \x81\xAC end\n"},
      {"one mark for each character", "😀😀é\n", "", "\x81\xAC\x81\xAC\x81\xAC\n"},
      {"bytes that are no UTF-8", "a\xFF\xC3" "b", "a", "a\x81\xAC\x81\xAC" "b"},
      {"UTF-8 cut off at the end", "a\xE3\x81", "a", "a\x81\xAC\x81\xAC"},
      // Private-use characters that no undefined bytes give.
      {"a defined pair's place in the plane", "a" + utf8(0xF8140), "a", "a\x81\xAC"},
      {"an ASCII byte's place", utf8(0xF0041), "", "\x81\xAC"},
      {"a half-width katakana's place", utf8(0xF00B1), "", "\x81\xAC"},
      {"a trail byte out of range", utf8(0xF857F), "", "\x81\xAC"},
      {"the plane's last character", utf8(0xFFFFD), "", "\x81\xAC"},
      // A lead byte that went out alone, which the user has put before a byte of
      // the trail range, would join it.
      {"a lone lead byte joined to the next line", "x" + utf8(0xF0093) + "abc\n", "x", "x\x81\xAC" "abc\n"},
      {"a lone lead byte before a byte that is no character", utf8(0xF0081) + utf8(0xF0080), "",
       "\x81\xAC\x80"},
      {"a lone lead byte before a mark", utf8(0xF00E0) + "😀", "\xE0", "\x81\xAC\x81\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorText strict = sjis_from_editor_text(c.text, "UTF-8", false);
    EXPECT_EQ(strict.stop, EditorTextStop::kNoForm);
    EXPECT_EQ(shown_bytes(strict.bytes), shown_bytes(c.stopped));
    EXPECT_EQ(shown_bytes(from_utf8(c.text, true)), shown_bytes(c.marked));
  }
}

TEST(EditorText, ALocaleSetThatCannotHoldTheTextStopsWhereItCannot) {
  struct Case {
    const char* what;
    std::string charset;
    std::string sjis;
    EditorTextStop stop;
    std::string before;  // what comes out before the stop
  } cases[] = {
      {"EUC-JP has no private-use plane", "EUC-JP", "\x93\xFA\n\x85\x40", EditorTextStop::kUnheld, "\xC6\xFC\n"},
      {"nor NEC's circled digits", "EUC-JP", "a\x87\x40", EditorTextStop::kNoForm, "a"},
      {"Latin-1 has no kanji", "ISO-8859-1", "abc\n\x93\xFA", EditorTextStop::kNoForm, "abc\n"},
      {"a set the library does not know", "NO-SUCH-SET", "abc", EditorTextStop::kNoConversion, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorText text = editor_text_from_sjis(c.sjis, c.charset);
    EXPECT_EQ(text.stop, c.stop);
    EXPECT_EQ(shown_bytes(text.bytes), shown_bytes(c.before));
  }
  EXPECT_EQ(sjis_from_editor_text("abc", "NO-SUCH-SET", true).stop, EditorTextStop::kNoConversion);
  // GB18030 holds every character, the plane too.
  EXPECT_EQ(shown_bytes(sjis_from_editor_text(editor_text_from_sjis("\x85\x40\x93\xFA", "GB18030").bytes, "GB18030",
                                              false).bytes),
            shown_bytes("\x85\x40\x93\xFA"));
}

// The text is converted a piece at a time: bytes on either side of a piece's
// end, and a line longer than a piece, convert as in a short text, and a stop
// far into the text gives everything before it.
TEST(EditorText, LongTextsConvertAsShortOnes) {
  std::string sjis;
  std::string utf8_text;
  for (int line = 0; line < 3000; ++line) {
    sjis += "\x85\x40 \x93\xFA " + std::to_string(line) + std::string(static_cast<size_t>(line % 50), 'a') + "\x80\n";
    utf8_text += utf8(0xF8540) + " 日 " + std::to_string(line) + std::string(static_cast<size_t>(line % 50), 'a') +
                 utf8(0xF0080) + "\n";
  }
  std::string long_line;
  for (int i = 0; i < 40000; ++i) long_line += "\x93\xFA\x85\x40";
  sjis += long_line + "\n";
  for (int i = 0; i < 40000; ++i) utf8_text += "日" + utf8(0xF8540);
  utf8_text += "\n";
  ASSERT_GT(sjis.size(), 4 * 64 * 1024u);
  EXPECT_EQ(to_utf8(sjis), utf8_text);
  EXPECT_EQ(from_utf8(utf8_text), sjis);

  EditorText stopped = sjis_from_editor_text(utf8_text + "last 😀", "UTF-8", false);
  EXPECT_EQ(stopped.stop, EditorTextStop::kNoForm);
  EXPECT_EQ(stopped.bytes, sjis + "last ");
}

}  // namespace
