/*
 * Checks that LogCodeGuess gives the same answer however the bytes of a log reach it: cut in two
 * at each place, byte by byte, in large pieces, or guessed in parts that are then merged. Small
 * hand-written logs pin the rules and their edge cases, while the long text and the fixtures are
 * turned into each code by in_code() and must be told as that code. Codes are compared by name, so
 * that a failure prints words and not enum numbers.
 */
#include "logs/log_code.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/file_bytes.h"
#include "tests/log_codes.h"

namespace {

namespace fs = std::filesystem;


// `piece` must be above 0, or the loop would never end. The last piece may be shorter, and an
// empty log is never fed at all, which must still give an answer.
LogCode guess_in_pieces(std::string_view log, size_t piece) {
  LogCodeGuess guess;
  for (size_t at = 0; at < log.size(); at += piece) guess.feed(log.substr(at, piece));
  return guess.code();
}

// Callers check that the result is not empty, since an empty log tells as Shift-JIS and would
// prove nothing.
std::string fixture(const char* name) {
  return read_bytes(fs::path(ZEB_SOURCE_DIR) / "tests/fixtures" / name);
}

// Several cases turn on one byte. B1 B2 is a whole EUC-JP pair, but in B1 B2 B3 the last byte is
// followed by a carriage return, so EUC-JP falls and Shift-JIS is left. C3 A1 is both a two-byte
// UTF-8 sequence and an EUC-JP pair, so both fit and code() falls back to Shift-JIS.
TEST(LogCodeGuess, TellsTheCodeFromEveryByte) {
  struct Case {
    const char* what;
    std::string log;
    LogCode code;
  } cases[] = {
      {"nothing", "", LogCode::sjis},
      {"ASCII alone", "=== <1> fj.test\r\nFrom:    a@b\r\n", LogCode::sjis},
      {"Shift-JIS kana", "Subject: \x82\xA0\x83\x41\r\n", LogCode::sjis},
      {"Shift-JIS half-width katakana", "\xB1\xB2\xB3\r\n", LogCode::sjis},
      // The rule's price: an even run of them alone is EUC-JP kanji. A real
      // Shift-JIS log has full-width characters too, which rule EUC-JP out.
      {"Shift-JIS half-width katakana, two alone", "\xB1\xB2\r\n", LogCode::euc},
      {"EUC-JP", "Subject: \xA4\xA2\xB4\xC1\r\n", LogCode::euc},
      {"EUC-JP half-width katakana", "\x8E\xB1\x8E\xB2\n", LogCode::euc},
      {"EUC-JP's JIS X 0212", "\xA4\xA2\x8F\xB0\xA1\n", LogCode::euc},
      {"UTF-8", "Subject: \xE3\x81\x82\xE6\xBC\xA2\r\n", LogCode::utf8},
      {"UTF-8 of a byte-order mark and ASCII", "\xEF\xBB\xBF" "abc\n", LogCode::utf8},
      {"UTF-8 emoji", "\xF0\x9F\x98\x80\n", LogCode::utf8},
      {"ISO-2022-JP", "Subject: \x1B$B$\"4A\x1B(B\r\n", LogCode::jis},
      {"ISO-2022-JP of 1978", "\x1B$@$\"\x1B(J\n", LogCode::jis},
      {"katakana designated, no JIS X 0208", "\x1B(I1\x1B(B\n", LogCode::sjis},
      {"an escape that is no designation", "\x1B$A!!\x1B(B\n", LogCode::sjis},
      {"ISO-2022-JP with one 8-bit byte: EUC-JP", "\x1B$B$\"\x1B(B\xA4\xA2\n", LogCode::euc},
      // A short text can be both; in doubt the log reads as it always did.
      {"both UTF-8 and EUC-JP", "caf\xC3\xA1\n", LogCode::sjis},
      {"UTF-8 cut short at the end", "\xE3\x81\x82\xE3\x81", LogCode::sjis},
      {"UTF-8 with a surrogate", "\xE3\x81\x82\xED\xA0\x80", LogCode::sjis},
      {"UTF-8 with an overlong form", "\xE3\x81\x82\xC0\xAF", LogCode::sjis},
      {"EUC-JP cut short at the end", "\xA4\xA2\xA4", LogCode::sjis},
      {"EUC-JP with a byte 0x80-0xA0 outside a character", "\xA4\xA2\x80\n", LogCode::sjis},
      {"EUC-JP with 0x8E before no katakana", "\xA4\xA2\x8E\xE0\xA1\n", LogCode::sjis},
      {"a byte no code has", "\xA4\xA2\xFF", LogCode::sjis},
  };
  for (const Case& c : cases) {
    // Cuts at 0 and at the full size feed an empty piece, which must change nothing. The cuts
    // between make the guess carry a started character or escape over: ESC $ held from the first
    // piece has to meet its B in the second.
    for (size_t cut = 0; cut <= c.log.size(); ++cut) {
      LogCodeGuess guess;
      guess.feed(std::string_view(c.log).substr(0, cut));
      guess.feed(std::string_view(c.log).substr(cut));
      EXPECT_STREQ(code_name(guess.code()), code_name(c.code)) << c.what << ", cut at " << cut;
    }
    EXPECT_STREQ(code_name(guess_in_pieces(c.log, 1)), code_name(c.code)) << c.what << ", byte by byte";
  }
}

TEST(LogCodeGuess, SettlesAtTheFirstShiftJisKana) {
  LogCodeGuess guess;
  // E0 A1 is a whole pair in EUC-JP and the start of a three-byte sequence in UTF-8, so both still
  // fit.
  guess.feed("=== <1> fj.test\r\nSubject: \xE0\xA1");  // a Shift-JIS kanji that EUC-JP also has
  EXPECT_FALSE(guess.settled());
  // 82 rules EUC-JP out, but completes E0 A1 82 as UTF-8; only the A0 after it, which cannot start
  // a sequence, rules UTF-8 out and settles the guess.
  guess.feed("\x82\xA0");
  EXPECT_TRUE(guess.settled());
  // A good EUC-JP pair cannot bring a code back once it is ruled out.
  guess.feed("\xA4\xA2");
  EXPECT_EQ(guess.code(), LogCode::sjis);

  LogCodeGuess euc;
  // A4 cannot start a UTF-8 sequence, so EUC-JP alone is left here, and that is not yet settled.
  euc.feed("\xA4\xA2\xB4\xC1");
  EXPECT_FALSE(euc.settled()) << "a later byte may still rule EUC-JP out";
  LogCodeGuess ascii;
  ascii.feed("Subject: x\r\n");
  EXPECT_FALSE(ascii.settled()) << "a designation may still come";
}

// A log may hold megabytes of English before its first Japanese article; the
// whole log tells.
TEST(LogCodeGuess, JapaneseAfterMegabytesOfAscii) {
  std::string english;
  while (english.size() < (3u << 20)) english += "Path: news.example.ac.jp!not-for-mail and some words\r\n";
  // "日本語のアーティクルです。ｱｲｳ"
  const std::string article =
      "=== <2> fj.test\r\nSubject: \x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x41\x81\x5B\x83\x65\x83\x42\x83\x4E"
      "\x83\x8B\x82\xC5\x82\xB7\x81\x42\xB1\xB2\xB3\r\n";
  for (LogCode code : {LogCode::sjis, LogCode::euc, LogCode::jis, LogCode::utf8}) {
    const std::string log = english + in_code(article, code);
    EXPECT_STREQ(code_name(guess_in_pieces(log, 65536)), code_name(code));
    EXPECT_STREQ(code_name(guess_in_pieces(log, 1 << 20)), code_name(code));
  }
  // A designation at the very end is enough, with no character after it. The same English without
  // it tells as Shift-JIS, so the answer rests on those three bytes alone.
  EXPECT_STREQ(code_name(guess_in_pieces(english + "\x1B$B", 65536)), "jis");
  EXPECT_STREQ(code_name(guess_in_pieces(english, 65536)), "sjis");
}

TEST(LogCodeGuess, FixtureLogsInEachCode) {
  for (const char* name : {"plain_lf.log", "mixed_crlf.log"}) {
    const std::string sjis = fixture(name);
    ASSERT_FALSE(sjis.empty()) << name;
    for (LogCode code : {LogCode::sjis, LogCode::euc, LogCode::jis, LogCode::utf8}) {
      // An odd piece size lets the cuts fall inside two-byte characters as well as between them.
      EXPECT_STREQ(code_name(guess_in_pieces(in_code(sjis, code), 4093)), code_name(code)) << name;
    }
    LogCodeGuess guess;
    guess.feed(std::string_view(sjis).substr(0, 4096));
    // tell_log_code() relies on this: once the guess is settled it answers without reading the
    // rest.
    EXPECT_TRUE(guess.settled()) << name << ": its first article settles it";
  }
}

// Parts cut at line ends, guessed apart and taken in in order, tell what the
// whole tells.
TEST(LogCodeGuess, MergedPartsTellWhatTheWholeTells) {
  // Each part but the last ends in a line feed, as merge() requires. In the UTF-8 then EUC-JP case
  // each part fits one code, but 81 has ruled EUC-JP out in the first and A4 rules UTF-8 out in
  // the second, so nothing but Shift-JIS is left. A designation stops counting once a later part
  // brings a high byte.
  const std::string sjis = fixture("mixed_crlf.log");
  ASSERT_FALSE(sjis.empty());
  const std::string ascii = "Path: a!b\r\nFrom:    a@b\r\n";
  const std::string euc_line = "Subject: \xA4\xA2\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> parts;
    LogCode code;
  } cases[] = {
      {"ASCII, then a designation", {ascii, "\x1B$B$\"\x1B(B\n", ascii}, LogCode::jis},
      {"a designation, then EUC-JP", {"\x1B$B$\"\x1B(B\n", euc_line, ascii}, LogCode::euc},
      {"EUC-JP, then ASCII", {euc_line, ascii, ascii}, LogCode::euc},
      {"ASCII, then EUC-JP", {ascii, ascii, euc_line}, LogCode::euc},
      {"EUC-JP, then Shift-JIS", {euc_line, "\x82\xA0\r\n"}, LogCode::sjis},
      {"UTF-8, then EUC-JP", {"\xE3\x81\x82\n", euc_line}, LogCode::sjis},
      {"ASCII alone", {ascii, ascii}, LogCode::sjis},
  };
  for (const Case& c : cases) {
    LogCodeGuess whole;
    for (const std::string& part : c.parts) whole.feed(part);
    // The expected code is checked against a single guess first, so a failure further down points
    // at merge() and not at the case.
    ASSERT_STREQ(code_name(whole.code()), code_name(c.code)) << c.what << ", whole";
    // Starts without any bytes, so the first merge must simply take over what the first part
    // found.
    LogCodeGuess merged;
    for (const std::string& part : c.parts) {
      LogCodeGuess apart;
      apart.feed(part);
      merged.merge(apart);
    }
    EXPECT_STREQ(code_name(merged.code()), code_name(c.code)) << c.what;
  }
  for (LogCode code : {LogCode::sjis, LogCode::euc, LogCode::jis, LogCode::utf8}) {
    const std::string log = in_code(sjis, code);
    LogCodeGuess merged;
    for (size_t start = 0; start < log.size();) {
      // Looks for a line feed from a fifth of the log onwards, which gives at most five parts:
      // with 1000 bytes, the first ends at byte 201 or later.
      size_t end = log.find('\n', start + log.size() / 5);
      // The line feed stays with the part it ends; when none is left, the rest of the log is the
      // last part.
      end = end == std::string::npos ? log.size() : end + 1;
      LogCodeGuess apart;
      apart.feed(std::string_view(log).substr(start, end - start));
      merged.merge(apart);
      start = end;
    }
    EXPECT_STREQ(code_name(merged.code()), code_name(code));
  }
}

}  // namespace
