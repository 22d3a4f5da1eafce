#include "logs/to_shift_jis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/file_bytes.h"
#include "tests/log_codes.h"

namespace {

namespace fs = std::filesystem;

std::string whole(LogCode from, std::string_view in, bool at_start = true, JisSet set = JisSet::ascii) {
  ToShiftJis convert(from, at_start, set);
  std::string out;
  convert.convert(in, out);
  convert.finish(out);
  return out;
}

// The input in two pieces cut at every point, and byte by byte, must give what
// it gives whole, so a character cut between two reads of the log is never lost.
void expect_same_when_cut(LogCode from, std::string_view in, const std::string& want, const std::string& what) {
  for (size_t cut = 0; cut <= in.size(); ++cut) {
    ToShiftJis convert(from);
    std::string out;
    convert.convert(in.substr(0, cut), out);
    convert.convert(in.substr(cut), out);
    convert.finish(out);
    EXPECT_EQ(testing::PrintToString(out), testing::PrintToString(want)) << what << ", cut at " << cut;
  }
  ToShiftJis convert(from);
  std::string out;
  for (char c : in) convert.convert(std::string_view(&c, 1), out);
  convert.finish(out);
  EXPECT_EQ(testing::PrintToString(out), testing::PrintToString(want)) << what << ", byte by byte";
}

struct Case {
  const char* what;
  std::string in;
  std::string want;
};

void expect_cases(LogCode from, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(testing::PrintToString(whole(from, c.in)), testing::PrintToString(c.want)) << c.what;
    expect_same_when_cut(from, c.in, c.want, c.what);
  }
}

const std::string kGetaBytes(kGeta);

TEST(ToShiftJis, EucJp) {
  expect_cases(LogCode::euc, {
      {"ASCII and both line ends", "ab\r\ncd\n", "ab\r\ncd\n"},
      {"control bytes and NUL pass", std::string("\t\x1B$B\0x", 6), std::string("\t\x1B$B\0x", 6)},
      {"kana", "\xA4\xA2\xA5\xA2", "\x82\xA0\x83\x41"},
      {"kanji", "\xB4\xC1\xBB\xFA", "\x8A\xBF\x8E\x9A"},
      {"rows 62, 63 and 94", "\xDE\xA1\xDF\xA1\xFE\xFE", "\x9F\x9F\xE0\x40\xEF\xFC"},
      {"half-width katakana", "\x8E\xB1\x8E\xDF\x8E\xA1", "\xB1\xDF\xA1"},
      // WAVE DASH, DOUBLE VERTICAL LINE, MINUS SIGN, CENT, POUND, NOT, EM DASH:
      // through Unicode they would become other characters.
      {"wave dash and its kin", "\xA1\xC1\xA1\xC2\xA1\xDD\xA1\xF1\xA1\xF2\xA2\xCC\xA1\xBD",
       "\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA\x81\x5C"},
      {"NEC row 13", "\xAD\xA1\xAD\xE2", "\x87\x40\x87\x82"},
      {"NEC-selected IBM rows", "\xF9\xA1\xFC\xF1", "\xED\x40\xEE\xEF"},
      {"JIS X 0212: one for each character", "a\x8F\xB0\xA1\x8F\xF3\xF3z", "a" + kGetaBytes + kGetaBytes + "z"},
      {"a lone 0x8E, 0x8F or lead", "\x8E" "a\x8F" "b\xA4" "c", kGetaBytes + "a" + kGetaBytes + "b" + kGetaBytes + "c"},
      {"0x8F cut by its third byte", "\x8F\xB0" "a", kGetaBytes + "a"},
      {"0x8E with no katakana after it", "\x8E\xE0\xA1", kGetaBytes + "\xE0\x9F"},
      {"bytes that open nothing", "\x80\xA0\xFF" "a", kGetaBytes + kGetaBytes + kGetaBytes + "a"},
      {"a line end after a lead stays", "\xA4\r\n\xA4\n", kGetaBytes + "\r\n" + kGetaBytes + "\n"},
      {"cut short at the end", "a\xA4", "a" + kGetaBytes},
      {"0x8F cut short at the end", "a\x8F\xB0", "a" + kGetaBytes},
  });
}

TEST(ToShiftJis, Iso2022Jp) {
  expect_cases(LogCode::jis, {
      {"ASCII", "ab\r\n", "ab\r\n"},
      {"JIS X 0208 and back", "a\x1B$B0!4A\x1B(Bz\r\n", "a\x88\x9F\x8A\xBF" "z\r\n"},
      {"ESC $ @ as ESC $ B", "\x1B$@0!\x1B(B", "\x88\x9F"},
      {"ESC ( J as ASCII", "\x1B$B0!\x1B(Ja\\~", "\x88\x9F" "a\\~"},
      {"half-width katakana", "\x1B(I1_!\x1B(Bx", "\xB1\xDF\xA1x"},
      {"katakana out of its range", "\x1B(I`~\x1B(B", kGetaBytes + kGetaBytes},
      {"wave dash and its kin", "\x1B$B!A!B!]!q!r\"L!=\x1B(B",
       "\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA\x81\x5C"},
      {"NEC row 13", "\x1B$B-!\x1B(B", "\x87\x40"},
      {"JIS X 0212", "\x1B$(D0!0!\x1B(Bz", kGetaBytes + kGetaBytes + "z"},
      // As iconv reads it: the set stays across a line end.
      {"a line end inside JIS X 0208", "\x1B$B0!\r\n0!\x1B(B", "\x88\x9F\r\n\x88\x9F"},
      {"a blank inside JIS X 0208", "\x1B$B0! 0!\x1B(B", "\x88\x9F \x88\x9F"},
      {"half a character before an escape", "\x1B$B0\x1B(Bz", kGetaBytes + "z"},
      {"half a character before a line end", "\x1B$B0\n\x1B(B", kGetaBytes + "\n"},
      {"half a character at the end", "\x1B$B0", kGetaBytes},
      {"bytes at or above 0x80", "a\xA4\xA2\x1B$B\x82" "0!", "a" + kGetaBytes + kGetaBytes + kGetaBytes + "\x88\x9F"},
      {"an escape that designates nothing stays", "\x1B$A!!\x1B$(Q0!", "\x1B$A!!\x1B$(Q0!"},
      {"and leaves the set in force", "\x1B$B\x1B$(Q0!\x1B(B", "\x1B$(Q\x88\x9F"},
      {"ESC before a line end", "a\x1B\r\n", "a\x1B\r\n"},
      {"ESC with too many intermediates", "\x1B$((B", "\x1B$((B"},
      {"ESC cut short at the end", "a\x1B$(", "a\x1B$("},
      {"ESC ESC", "\x1B\x1B$B0!", "\x1B\x88\x9F"},
  });
}

// The Shift-JIS of JIS X 0208's row and cell (1-94 each), counted here apart
// from the converter: the cells in order fill the lead bytes 0x81-0x9F, then
// 0xE0-0xEF, 188 trail bytes each (0x40-0x7E and 0x80-0xFC).
std::string sjis_of_cell(int row, int cell) {
  const int at = (row - 1) * 94 + (cell - 1);
  int lead = 0x81 + at / 188;
  if (lead > 0x9F) lead += 0xE0 - 0xA0;
  int trail = 0x40 + at % 188;
  if (trail >= 0x7F) ++trail;
  return {static_cast<char>(lead), static_cast<char>(trail)};
}

// Every cell of the 94 x 94, alone and all in one text. Where iconv converts a
// cell the converter must give iconv's bytes. iconv knows only the 6879
// characters of JIS X 0208 itself, but the converter goes by row and cell, so
// every other cell (NEC's row 13, the empty cells) still gets its place in
// Shift-JIS, never "〓".
TEST(ToShiftJis, EveryCellOfJisX0208) {
  struct Code {
    LogCode code;
    const char* iconv_name;
    std::string shift_in, shift_out;  // around the cells
    int offset;                       // a cell's bytes less its row and cell
  } codes[] = {
      {LogCode::euc, "EUC-JP", "", "", 0xA0},
      {LogCode::jis, "ISO-2022-JP", "\x1B$B", "\x1B(B", 0x20},
  };
  for (const Code& code : codes) {
    SCOPED_TRACE(code.iconv_name);
    int iconv_knew = 0;
    std::vector<std::string> wrong;
    std::string all_cells = code.shift_in, all_got;
    for (int row = 1; row <= 94; ++row) {
      for (int cell = 1; cell <= 94; ++cell) {
        const std::string bytes{static_cast<char>(code.offset + row), static_cast<char>(code.offset + cell)};
        const std::string in = code.shift_in + bytes + code.shift_out;
        const std::string got = whole(code.code, in);
        const auto expect = [&](const std::string& want, const char* by) {
          if (got == want) return;
          wrong.push_back("row " + std::to_string(row) + " cell " + std::to_string(cell) + ": " +
                          testing::PrintToString(got) + ", " + by + " " + testing::PrintToString(want));
        };
        bool known = false;
        for (const char* to : {"CP932", "SHIFT_JIS"}) {
          const std::string by_iconv = iconv_one(to, code.iconv_name, in);
          if (by_iconv.empty()) continue;
          ++iconv_knew;
          known = true;
          expect(by_iconv, to);
        }
        if (!known) expect(sjis_of_cell(row, cell), "by row and cell");
        all_cells += bytes;
        all_got += got;
      }
    }
    all_cells += code.shift_out;
    wrong.resize(std::min<size_t>(wrong.size(), 10));
    EXPECT_EQ(wrong, std::vector<std::string>{}) << "the first ten cells wrong";
    // Both of iconv's Shift-JIS codes, so that the cells it knows were held to it.
    EXPECT_EQ(iconv_knew, 2 * 6879);
    EXPECT_TRUE(whole(code.code, all_cells) == all_got) << "the cells in one text";
  }
}

TEST(ToShiftJis, Utf8) {
  expect_cases(LogCode::utf8, {
      {"ASCII and both line ends", "ab\r\ncd\n", "ab\r\ncd\n"},
      {"kana and kanji", "\xE3\x81\x82\xE6\xBC\xA2\xE5\xAD\x97", "\x82\xA0\x8A\xBF\x8E\x9A"},
      {"half-width katakana", "\xEF\xBD\xB1", "\xB1"},
      // Both WAVE DASH and FULLWIDTH TILDE are 0x8160, as iconv has it.
      {"wave dash in either form", "\xE3\x80\x9C\xEF\xBD\x9E", "\x81\x60\x81\x60"},
      {"a sign iconv writes as ASCII", "\xC2\xA5", "\\"},
      {"NEC row 13", "\xE2\x91\xA0", "\x87\x40"},
      {"IBM characters in the form iconv gives", "\xE2\x85\xB0\xE7\xBA\x8A", "\xFA\x40\xFA\x5C"},
      {"a byte-order mark at the start goes", "\xEF\xBB\xBF" "a", "a"},
      {"one later is no character of CP932", "a\xEF\xBB\xBF", "a" + kGetaBytes},
      {"an emoji: one for the character", "a\xF0\x9F\x98\x80z", "a" + kGetaBytes + "z"},
      {"Latin", "caf\xC3\xA9", "caf" + kGetaBytes},
      {"a sequence cut by an ASCII byte", "\xE3\x81" "a", kGetaBytes + "a"},
      {"a sequence cut by a line end", "\xE3\r\n", kGetaBytes + "\r\n"},
      {"lone continuation bytes", "\x80\xBF", kGetaBytes + kGetaBytes},
      {"an overlong form", "\xC0\xAF", kGetaBytes + kGetaBytes},
      {"an overlong form of three bytes", "\xE0\x80\xAF", kGetaBytes + kGetaBytes + kGetaBytes},
      {"a surrogate", "\xED\xA0\x80", kGetaBytes + kGetaBytes + kGetaBytes},
      {"past U+10FFFF", "\xF4\x90\x80\x80", kGetaBytes + kGetaBytes + kGetaBytes + kGetaBytes},
      {"bytes no sequence opens with", "\xFE\xFF", kGetaBytes + kGetaBytes},
      {"cut short at the end", "a\xF0\x9F\x98", "a" + kGetaBytes},
      {"a byte-order mark cut short", "\xEF\xBB", kGetaBytes},
  });
}

TEST(ToShiftJis, LaterChunksKeepTheirByteOrderMark) {
  EXPECT_EQ(whole(LogCode::utf8, "\xEF\xBB\xBF" "a", false), kGetaBytes + "a");
  EXPECT_EQ(whole(LogCode::utf8, "", true), "");
}

TEST(ToShiftJis, JisSetAfterFollowsTheEscapesAlone) {
  struct Case {
    std::string bytes;
    JisSet before, after;
  } cases[] = {
      {"plain text", JisSet::ascii, JisSet::ascii},
      {"plain text", JisSet::jis_x0208, JisSet::jis_x0208},
      {"a\n", JisSet::katakana, JisSet::katakana},
      {"a\n", JisSet::jis_x0212, JisSet::jis_x0212},
      {"\x1B$B0!\n", JisSet::ascii, JisSet::jis_x0208},
      {"\x1B$B0!\x1B(B\n", JisSet::ascii, JisSet::ascii},
      {"\x1B(J", JisSet::katakana, JisSet::ascii},
      {"\x1B$@\x1B(I", JisSet::ascii, JisSet::katakana},
      {"\x1B$(D", JisSet::ascii, JisSet::jis_x0212},
      {"\x1B$(Q\x1B$A\x1B(", JisSet::jis_x0208, JisSet::jis_x0208},
      {"\x1B\x1B$B", JisSet::ascii, JisSet::jis_x0208},
  };
  // What "0!" becomes in each set, after a line end that ends any escape cut
  // short: it shows the set the converter is in.
  const std::map<JisSet, std::string> probe_in = {
      {JisSet::ascii, "0!"},
      {JisSet::jis_x0208, "\x88\x9F"},
      {JisSet::katakana, "\xB0\xA1"},
      {JisSet::jis_x0212, kGetaBytes},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jis_set_after(c.bytes, c.before), c.after) << testing::PrintToString(c.bytes);
    const std::string out = whole(LogCode::jis, c.bytes + "\n0!", false, c.before);
    EXPECT_TRUE(out.ends_with("\n" + probe_in.at(c.after)))
        << "the converter, " << testing::PrintToString(c.bytes) << " gave " << testing::PrintToString(out);
  }
}

// ISO-2022-JP cut into chunks at line ends, each converted apart in the set the
// chunks before it leave, gives what the whole gives.
TEST(ToShiftJis, JisChunksConvertApart) {
  const std::string log = "a\x1B$B0!\n4A\n\x1B(I1\n\x1B(Bz\x1B$(D0!\n\x1B(Bx\x1B$@0!\x1B(B\n";
  const std::string want = whole(LogCode::jis, log);
  std::string joined;
  JisSet set = JisSet::ascii;
  for (size_t start = 0; start < log.size();) {
    size_t end = log.find('\n', start) + 1;
    std::string_view chunk = std::string_view(log).substr(start, end - start);
    ToShiftJis convert(LogCode::jis, start == 0, set);
    convert.convert(chunk, joined);
    convert.finish(joined);
    set = jis_set_after(chunk, set);
    start = end;
  }
  EXPECT_EQ(joined, want);
  EXPECT_EQ(want, "a\x88\x9F\n\x8A\xBF\n\xB1\nz" + kGetaBytes + "\nx\x88\x9F\n");
}

TEST(ToShiftJis, FasterFormWritesWithinItsBound) {
  // The worst case: every byte a malformed unit of its own.
  const std::string in(1000, '\x80');
  std::vector<char> out(ToShiftJis::max_output(in.size()));
  for (LogCode code : {LogCode::euc, LogCode::jis, LogCode::utf8}) {
    ToShiftJis convert(code);
    EXPECT_EQ(convert.convert(in, out.data()), 2 * in.size());
  }
}

// The fixture logs made into each code and converted back give their very bytes.
TEST(ToShiftJis, FixtureLogsComeBackByteForByte) {
  for (const char* name : {"plain_lf.log", "mixed_crlf.log"}) {
    const std::string sjis = read_bytes(fs::path(ZEB_SOURCE_DIR) / "tests/fixtures" / name);
    ASSERT_FALSE(sjis.empty()) << name;
    for (LogCode code : {LogCode::euc, LogCode::jis, LogCode::utf8}) {
      const std::string log = in_code(sjis, code);
      ASSERT_NE(log, sjis);
      // In pieces of an odd size, so that characters are cut between them.
      ToShiftJis convert(code);
      std::string back;
      for (size_t at = 0; at < log.size(); at += 4093) convert.convert(std::string_view(log).substr(at, 4093), back);
      convert.finish(back);
      EXPECT_TRUE(back == sjis) << name << " through code " << static_cast<int>(code);
    }
  }
}

// The helpers' text where a code has no form, and what comes back.
TEST(ToShiftJis, CharactersWithoutAFormComeBackAsGeta) {
  // ①, an IBM kanji (0xFA5C) and a user-defined character (0xF040).
  const std::string sjis = "\x87\x40\xFA\x5C\xF0\x40";
  EXPECT_EQ(back_from(sjis, LogCode::euc), "\x87\x40" + kGetaBytes + kGetaBytes);
  EXPECT_EQ(whole(LogCode::euc, in_code(sjis, LogCode::euc)), back_from(sjis, LogCode::euc));
  EXPECT_EQ(whole(LogCode::jis, in_code(sjis, LogCode::jis)), back_from(sjis, LogCode::jis));
  // UTF-8 holds them all; the NEC-selected form of the kanji comes back as IBM's.
  const std::string nec = "\x87\x40\xED\x40\xF0\x40";
  EXPECT_EQ(back_from(nec, LogCode::utf8), "\x87\x40\xFA\x5C\xF0\x40");
  EXPECT_EQ(whole(LogCode::utf8, in_code(nec, LogCode::utf8)), back_from(nec, LogCode::utf8));
}

}  // namespace
