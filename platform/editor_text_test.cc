#include "platform/editor_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/code_converter.h"
#include "platform/euc_jp_text.h"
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

std::string to_text(const std::string& sjis, const char* charset) {
  EditorText text = editor_text_from_sjis(sjis, charset);
  EXPECT_EQ(text.stop, EditorTextStop::kNone) << shown_bytes(sjis);
  return text.bytes;
}

std::string from_text(const std::string& text, const char* charset, bool marked = false) {
  EditorText sjis = sjis_from_editor_text(text, charset, marked);
  EXPECT_EQ(sjis.stop, EditorTextStop::kNone) << shown_bytes(text);
  return sjis.bytes;
}

std::string to_utf8(const std::string& sjis) { return to_text(sjis, "UTF-8"); }
std::string from_utf8(const std::string& text, bool marked = false) { return from_text(text, "UTF-8", marked); }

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

// The units of Shift-JIS: every byte alone and every pair of a lead and a
// trail byte (a lead byte before a byte outside the trail range, or at the end,
// stands alone too), each between other text on a line of its own.
std::vector<std::string> every_unit_line() {
  std::vector<std::string> lines;
  for (unsigned lead = 0; lead <= 0xFF; ++lead) {
    for (unsigned trail = 0; trail <= 0x100; ++trail) {
      std::string unit(1, static_cast<char>(lead));
      if (trail <= 0xFF) unit += static_cast<char>(trail);
      lines.push_back("x" + unit + "\r\n");
    }
  }
  return lines;
}

// The Unicode of `bytes`, or none when they are no character of the set.
std::optional<std::string> unicode(CodeConverter& to_unicode, const std::string& bytes) {
  std::string out;
  if (to_unicode.convert(bytes, out) != bytes.size()) return std::nullopt;
  return out;
}

// What goes to the editor comes back the same length and as the same text;
// what has one Shift-JIS code only comes back as it was, the bytes that CP932
// leaves undefined too. Characters CP932 has under two codes come back under
// the one it writes, but for a line the editor left as it was, which comes
// back as the file had it: so every unit does. (The units go through as one
// text, each line where it was.)
TEST(EditorText, EveryByteAndPairComesBackAsItWas) {
  CodeConverter from_cp932("UTF-32LE", "CP932");
  const std::vector<std::string> lines = every_unit_line();
  std::string file;
  for (const std::string& line : lines) file += line;
  for (const char* charset : {"UTF-8", "EUC-JP"}) {
    SCOPED_TRACE(charset);
    const std::string shown = to_text(file, charset);
    const std::string back = from_text(shown, charset);
    ASSERT_EQ(back.size(), file.size());
    EXPECT_EQ(to_text(back, charset), shown);
    int changed = 0;
    for (size_t i = 0, at = 0; i < lines.size(); at += lines[i++].size()) {
      const std::string came = back.substr(at, lines[i].size());
      if (came == lines[i]) continue;
      ++changed;
      // The other code of the same character.
      ASSERT_TRUE(unicode(from_cp932, lines[i])) << shown_bytes(lines[i]);
      ASSERT_EQ(unicode(from_cp932, came), unicode(from_cp932, lines[i])) << shown_bytes(lines[i]);
    }
    // 398 codes of CP932 are another code's character; under EUC-JP, NEC's
    // row 13 keeps its own.
    EXPECT_EQ(changed, std::string(charset) == "UTF-8" ? 398 : 389);

    // As the file's own lines, all of them, and around a line changed.
    const std::string given = editor_text_from_file(file, charset).bytes;
    const EditorText kept = file_from_editor_text(given, charset, false, file, given);
    ASSERT_EQ(kept.stop, EditorTextStop::kNone);
    EXPECT_TRUE(kept.bytes == file);
    // The line of 0x81 0x40 (a full-width blank), counted in line feeds.
    const std::string line = "x\x81\x40\r\n";
    const size_t in_file = file.find(line);
    const auto feeds = std::count(file.begin(), file.begin() + static_cast<ptrdiff_t>(in_file), '\n');
    size_t in_given = 0;
    for (ptrdiff_t n = 0; n < feeds; ++n) in_given = given.find('\n', in_given) + 1;
    const std::string edited = given.substr(0, in_given) + "changed" + given.substr(given.find('\n', in_given));
    EXPECT_TRUE(file_from_editor_text(edited, charset, false, file, given).bytes ==
                file.substr(0, in_file) + "changed\r\n" + file.substr(in_file + line.size()));
  }
}

// Under EUC-JP the editor gets the forms of eucJP-ms, which the terminal shows
// as the characters they are (the C library's EUC-JP-MS says what each means),
// and forms of rows that no set uses for the bytes that are no character.
TEST(EditorText, UnderEucJpEveryUnitHasAFormOfItsOwn) {
  struct Case {
    const char* what;
    std::string sjis;
    std::string euc;
  } cases[] = {
      {"JIS X 0208 by row and cell, a 0x5C trail byte too", "\x95\x5C\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA",
       "\xC9\xBD\xA1\xC2\xA1\xDD\xA1\xF1\xA1\xF2\xA2\xCC"},
      {"NEC's row 13, its own ≒ too", "\x87\x40\x87\x90", "\xAD\xA1\xAD\xF0"},
      {"the user-defined area, in both sets of eucJP-ms", "\xF0\x40\xF4\xFC\xF5\x40\xF9\xFC",
       "\xF5\xA1\xFE\xFE\x8F\xF5\xA1\x8F\xFE\xFE"},
      {"IBM characters as eucJP-ms has them", "\xFA\x40\xFA\x5C\xFC\x4B", "\x8F\xF3\xF3\x8F\xD4\xE3\x8F\xF4\xFE"},
      {"the NEC code of an IBM kanji", "\xED\x40", "\x8F\xD4\xE3"},
      {"an undefined pair among JIS X 0208's rows", "\x85\x40", "\xA9\xA1"},
      {"undefined pairs of rows 85-94 and 119-120", "\xEB\x40\xEF\xFC\xEE\xED\xFC\x4C\xFC\xFC",
       "\x8F\xA1\xA1\x8F\xEE\xFE\x8F\xAE\xEF\x8F\xEF\xAD\x8F\xF0\xFE"},
      {"bytes that are never a character", "\x80\xA0\xFD\xFF", "\x8F\xF1\xA1\x8F\xF1\xC1\x8F\xF1\xDF\x8F\xF1\xE1"},
      {"lead bytes alone", "\x81\x7F\x9F\n\xE0 \xFC", "\x8F\xF1\xA2\x7F\x8F\xF1\xC0\n\x8F\xF1\xC2 \x8F\xF1\xDE"},
      {"half-width katakana and ASCII", "\xB1\xDF a\\~", "\x8E\xB1\x8E\xDF a\\~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown_bytes(to_text(c.sjis, "EUC-JP")), shown_bytes(c.euc));
  }
  EXPECT_EQ(shown_bytes(from_text("\x8F\xD4\xE3", "EUC-JP")), shown_bytes("\xFA\x5C"));

  // Each byte and pair, a line each (but the line feed itself).
  std::vector<std::string> units;
  for (unsigned byte = 0; byte <= 0xFF; ++byte) {
    if (byte != '\n') units.emplace_back(1, static_cast<char>(byte));
  }
  for (unsigned lead = 0; lead <= 0xFF; ++lead) {
    for (unsigned trail = 0; trail <= 0xFF; ++trail) {
      if (charset_is_lead(lead) && charset_is_trail(trail)) units.push_back({static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  std::string text;
  for (const std::string& unit : units) text += unit + "\n";
  const std::string euc = to_text(text, "EUC-JP");
  CodeConverter from_cp932("UTF-32LE", "CP932");
  CodeConverter from_eucjp_ms("UTF-32LE", "EUC-JP-MS");
  CodeConverter from_eucjp("UTF-32LE", "EUC-JP");
  ASSERT_TRUE(from_eucjp_ms.ok() && from_eucjp.ok());
  size_t at = 0;
  for (const std::string& unit : units) {
    const size_t end = euc.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::string form = euc.substr(at, end - at);
    at = end + 1;
    if (unicode(from_cp932, unit)) {
      ASSERT_EQ(unicode(from_eucjp_ms, form), unicode(from_cp932, unit)) << shown_bytes(unit);
    } else {
      ASSERT_FALSE(unicode(from_eucjp_ms, form)) << shown_bytes(unit);
      ASSERT_FALSE(unicode(from_eucjp, form)) << shown_bytes(unit);
    }
  }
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

// What the user types under EUC-JP: a character of JIS X 0212 that CP932 has
// comes back as CP932's; one it lacks, bytes that are no EUC-JP, and the place
// of a form of our own that stands for nothing given, have no Shift-JIS form.
TEST(EditorText, TextBackFromEucJpStopsWhereShiftJisHasNoFormUnlessMarked) {
  EXPECT_EQ(shown_bytes(from_text("\x8F\xA2\xC3 \x8F\xF3\xF3", "EUC-JP")), shown_bytes("\xFA\x55 \xFA\x40"));
  struct Case {
    const char* what;
    std::string text;
    std::string stopped;  // what comes out before the stop
    std::string marked;
  } cases[] = {
      {"a JIS X 0212 kanji CP932 lacks", "ok\n\xC9\xBD\x8F\xB0\xA1 end\n", "ok\n\x95\x5C", "ok\n\x95\x5C\x81\xAC end\n"},
      {"bytes that are no EUC-JP", "a\x80\xFF\xA0" "b", "a", "a\x81\xAC\x81\xAC\x81\xAC" "b"},
      {"a character cut off at the end", "a\x8F\xA1", "a", "a\x81\xAC\x81\xAC"},
      {"a second byte out of its range", "\xC9" "b", "", "\x81\xAC" "b"},
      {"no half-width katakana", "\x8E\xE0", "", "\x81\xAC"},
      {"the own place of a character that has a standard form", "\x8F\xA8\xA1", "", "\x81\xAC"},
      {"a single byte's row beyond its bytes", "\x8F\xF1\xE2", "", "\x81\xAC"},
      {"a row of the third set no form uses", "\x8F\xF2\xA1", "", "\x81\xAC"},
      {"a lone lead byte joined to the next line", "x\x8F\xF1\xB4" "abc\n", "x", "x\x81\xAC" "abc\n"},
      {"a lone lead byte before half-width katakana", "\x8F\xF1\xB4\x8E\xB1", "", "\x81\xAC\xB1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorText strict = sjis_from_editor_text(c.text, "EUC-JP", false);
    EXPECT_EQ(strict.stop, EditorTextStop::kNoForm);
    EXPECT_EQ(shown_bytes(strict.bytes), shown_bytes(c.stopped));
    EXPECT_EQ(shown_bytes(from_text(c.text, "EUC-JP", true)), shown_bytes(c.marked));
  }
  // The names the locales give it; JIS X 0213's set goes through the library.
  for (const char* name : {"EUC-JP", "eucJP", "EUC-JP-MS", "eucjp-ms", "UJIS"}) EXPECT_TRUE(euc_jp_is_charset(name)) << name;
  for (const char* name : {"EUC-JISX0213", "EUC-KR", "UTF-8", ""}) EXPECT_FALSE(euc_jp_is_charset(name)) << name;
}

TEST(EditorText, ALocaleSetThatCannotHoldTheTextStopsWhereItCannot) {
  struct Case {
    const char* what;
    std::string charset;
    std::string sjis;
    EditorTextStop stop;
    std::string before;  // what comes out before the stop
  } cases[] = {
      {"Latin-1 has no private-use plane", "ISO-8859-1", "abc\n\x85\x40", EditorTextStop::kUnheld, "abc\n"},
      {"nor has EUC-KR", "EUC-KR", "\x82\xA0\n\x85\x40", EditorTextStop::kUnheld, "\xAA\xA2\n"},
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

namespace {

// The file as the editor's text comes back into it: lines the editor left as
// they were come as the file had them, byte for byte, their line ends too;
// the others in Shift-JIS with CR LF, and CP932's own code where a character
// has two.
TEST(EditorText, LinesTheEditorLeftComeBackAsTheFileHadThem) {
  // ≒ and 纊 in their NEC codes, Ⅰ in its IBM one, under lines ends of every kind.
  const std::string line1 = "\x87\x90 \xED\x40\r\n";
  const std::string line2 = "plain\r\n";
  const std::string line3 = "\xFA\x4A\n";
  const std::string line4 = "\x87\x90\r\r\n";
  const std::string line5 = "last \x87\x90";
  const std::string file = line1 + line2 + line3 + line4 + line5;
  const std::string shown1 = "≒ 纊\n";
  const std::string shown3 = "Ⅰ\n";
  const std::string shown4 = "≒\r\n";
  const std::string shown5 = "last ≒";
  struct Case {
    const char* what;
    std::string text;
    std::string after;
  } cases[] = {
      {"all left as they were", shown1 + "plain\n" + shown3 + shown4 + shown5, file},
      {"a line typed before them", "new\n" + shown1 + "plain\n" + shown3 + shown4 + shown5, "new\r\n" + file},
      {"one line changed", shown1 + "plain!\n" + shown3 + shown4 + shown5,
       line1 + "plain!\r\n" + line3 + line4 + line5},
      {"the line with the NEC codes changed", "≒ 纊!\n" + std::string("plain\n") + shown3 + shown4 + shown5,
       "\x81\xE0 \xFA\x5C!\r\n" + line2 + line3 + line4 + line5},
      // A line copied is a line written anew.
      {"a line taken out, one copied, a line feed put at the end", shown1 + "plain\n" + shown4 + shown5 + "\n" + shown1,
       line1 + line2 + line4 + "last \x87\x90\r\n" + "\x81\xE0 \xFA\x5C\r\n"},
      {"the line feed taken off a line at the end", "plain\n≒ 纊", line2 + "\x87\x90 \xED\x40"},
      {"a line left without its line feed at the end", shown1 + "plain", line1 + "plain"},
      {"CR LF written by the editor", "≒ 纊\r\nplain\r\nⅠ\r\n≒\r\r\nlast ≒", file},
      // The CR the editor showed at the end of the fourth line, taken off.
      {"a CR taken off and a line changed", shown1 + "plain!\n" + shown3 + "≒\n" + shown5,
       line1 + "plain!\r\n" + line3 + "\x81\xE0\r\n" + line5},
  };
  const std::string given = editor_text_from_file(file, "UTF-8").bytes;
  ASSERT_EQ(given, shown1 + "plain\n" + shown3 + shown4 + shown5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EditorText back = file_from_editor_text(c.text, "UTF-8", false, file, given);
    EXPECT_EQ(back.stop, EditorTextStop::kNone);
    EXPECT_EQ(shown_bytes(back.bytes), shown_bytes(c.after));
  }

  // A line there twice: the one left as it was stays as it was.
  const std::string twice = "\x87\x90\r\nx\r\n\x87\x90\r\n";
  const std::string twice_given = editor_text_from_file(twice, "UTF-8").bytes;
  EXPECT_EQ(shown_bytes(file_from_editor_text("≒\nx\n≒!\n", "UTF-8", false, twice, twice_given).bytes),
            shown_bytes("\x87\x90\r\nx\r\n\x81\xE0!\r\n"));
  EXPECT_EQ(shown_bytes(file_from_editor_text("x\n≒\n", "UTF-8", false, twice, twice_given).bytes),
            shown_bytes("x\r\n\x87\x90\r\n"));
  // A file cut short after a line's CR: the editor sees no last line, and the
  // CR stays while the text still ends after a line feed.
  const std::string cut = "\x87\x90\nplain\r\n\r";
  const std::string cut_given = editor_text_from_file(cut, "UTF-8").bytes;
  ASSERT_EQ(cut_given, "≒\nplain\n");
  EXPECT_EQ(shown_bytes(file_from_editor_text("new\n" + cut_given, "UTF-8", false, cut, cut_given).bytes),
            shown_bytes("new\r\n" + cut));
  EXPECT_EQ(shown_bytes(file_from_editor_text("≒\nplain", "UTF-8", false, cut, cut_given).bytes),
            shown_bytes("\x87\x90\nplain"));
  // A text not given from the file has no line of it.
  EXPECT_EQ(shown_bytes(file_from_editor_text("≒\nx\n", "UTF-8", false, twice, "≒\n").bytes),
            shown_bytes("\x81\xE0\r\nx\r\n"));
  EXPECT_EQ(shown_bytes(file_from_editor_text("≒\n", "UTF-8", false, "", "").bytes), shown_bytes("\x81\xE0\r\n"));
}

TEST(EditorText, TheFileTakesTheLinesLeftUnderEucJpAndWhereAChangedLineStops) {
  const std::string file = "\xED\x40\r\n\xFA\x4A\r\n\x85\x40\r\n";
  const std::string given = editor_text_from_file(file, "EUC-JP").bytes;
  ASSERT_EQ(shown_bytes(given), shown_bytes("\x8F\xD4\xE3\n\xAD\xB5\n\xA9\xA1\n"));
  EXPECT_EQ(shown_bytes(file_from_editor_text(given + "ok\n", "EUC-JP", false, file, given).bytes),
            shown_bytes(file + "ok\r\n"));
  EXPECT_EQ(shown_bytes(file_from_editor_text("\x8F\xD4\xE3!\n\xAD\xB5\n\xA9\xA1\n", "EUC-JP", false, file, given).bytes),
            shown_bytes("\xFA\x5C!\r\n\xFA\x4A\r\n\x85\x40\r\n"));

  // A character that Shift-JIS cannot hold, in a line after those left.
  const std::string utf8_file = "\x87\x90\r\nold\r\n";
  const std::string utf8_given = editor_text_from_file(utf8_file, "UTF-8").bytes;
  const EditorText stopped = file_from_editor_text("≒\nold 😀\nnext\n", "UTF-8", false, utf8_file, utf8_given);
  EXPECT_EQ(stopped.stop, EditorTextStop::kNoForm);
  EXPECT_EQ(shown_bytes(stopped.bytes), shown_bytes("\x87\x90\r\nold "));
  const EditorText marked = file_from_editor_text("≒\nold 😀\nnext\n", "UTF-8", true, utf8_file, utf8_given);
  EXPECT_EQ(marked.stop, EditorTextStop::kNone);
  EXPECT_EQ(shown_bytes(marked.bytes), shown_bytes("\x87\x90\r\nold \x81\xAC\r\nnext\r\n"));
}

}  // namespace
