/*
 * Runs the line-level reading of the log over tables of literal lines and a few single ones,
 * comparing what comes out with fixed results. The tests share no state and go through the roles a
 * line can have: separator, number and group, header or marker, and the address inside a From
 * text. Near misses stand beside the accepted forms, so a loosened prefix or bound shows up as a
 * failing row. Group, header text and address come back as views into the line, so the tables own
 * their lines as std::string while the results are compared.
 */
#include "index/log_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LogLines, SeparatorLines) {
  struct Case {
    std::string line;
    bool separator;
  } cases[] = {
      {"=== <12> fj.rec.rail, 95/01/02 00:00:00\n", true},
      {"=== <12> fj.rec.rail\n", true},
      {"=== <12>\n", true},
      {"=== 12 fj.rec.rail\n", false},
      {"==== <12> fj.rec.rail\n", false},
      {" === <12> fj.rec.rail\n", false},
      {"=== <12> fj.rec.rail (deleted)\n", false},
      {"=== <12> fj.rec.rail, 95/01/02)\n", false},
      {"=== <3> inbox, mail from x\n", false},  // mail kept in the same log
      {"=== <3> x > inbox, mail\n", false},
      {"=== <3> inbox mail\n", true},
      {"=== <3>> inbox, mail\n", false},
      // A double-byte character whose trail is no "(" cannot hide one, but the
      // search goes by characters: 0x81 0x28 is one unit.
      {"=== <1> \x81(\n", true},
      {"=== <1> \x82\xA0(\n", false},
  };
  // PrintToString escapes the line feed and the bytes outside ASCII, so a failing row can be told
  // from its neighbours.
  for (const Case& c : cases) EXPECT_EQ(is_separator(c.line), c.separator) << testing::PrintToString(c.line);
}

TEST(LogLines, SeparatorFields) {
  struct Case {
    std::string line;
    // The digits wrap modulo 65536 before the sign is read: 70000 - 65536 = 4464, while 65535 has
    // all sixteen bits set and comes out as -1.
    int16_t number;
    std::string group;
  } cases[] = {
      {"=== <1435> rec.rail, 95/01/02\n", 1435, "rec.rail"},
      {"=== <7> fj.comp\n", 7, "fj.comp"},
      {"=== <7> fj.comp", 7, "fj.comp"},
      {"=== < \t-7> g\n", -7, "g"},
      {"=== <+7> g\n", 7, "g"},
      {"=== <70000> g\n", 4464, "g"},  // kept in 16 bits
      {"=== <65535> g\n", -1, "g"},
      {"=== <x> g\n", 0, "g"},
      {"=== <7>\n", 7, ""},            // the line ends right after ">"
      {"=== <7>", 7, ""},
      {"=== <7 g, x\n", 7, ""},         // no ">"
      {"=== <7>>a,b\n", 7, "a"},        // the byte after ">" is skipped, whatever it is
      {"=== <7> ,x\n", 7, ""},
      {"=== <7> \x95\xB6\x8A\x77, x\n", 7, "\x95\xB6\x8A\x77"},
  };
  for (const Case& c : cases) {
    Separator s = parse_separator(c.line);
    EXPECT_EQ(s.number, c.number) << c.line;
    EXPECT_EQ(s.group, c.group) << c.line;
  }
}

TEST(LogLines, HeaderLines) {
  struct Case {
    std::string line;
    Header kind;
    // The blanks after the colon belong to the prefix: one for Subject, three for Message-Id, four
    // for From. A further blank is text, and one too few makes the line no header.
    std::string text;
  } cases[] = {
      {"Subject: hello world\n", Header::subject, "hello world"},
      {"Subject:  two blanks\n", Header::subject, " two blanks"},
      {"Subject:x\n", Header::none, ""},
      {"subject: x\n", Header::none, ""},
      {"Message-Id:   <1@x>\n", Header::message_id, "<1@x>"},
      {"Message-Id: <1@x>\n", Header::none, ""},
      {"Message-ID:   <1@x>\n", Header::none, ""},
      {"From:    a@b (A)\n", Header::from, "a@b (A)"},
      {"From: a@b (A)\n", Header::none, ""},
      {"FROM:    a@b\n", Header::none, ""},
      {"From:    part of a long line", Header::from, "part of a long line"},
      {"Subject: \n", Header::subject, ""},
  };
  for (const Case& c : cases) {
    std::string_view text;
    EXPECT_EQ(header_field(c.line, text), c.kind) << c.line;
    // On Header::none the text is left as it was, so there is nothing to compare.
    if (c.kind != Header::none) {
      EXPECT_EQ(text, c.text) << c.line;
    }
  }
  // The marker needs only to begin the line. The second line lacks its last two bytes and fails.
  EXPECT_TRUE(is_cancel_marker("\x81\xA6\x83L\x83\x83\x83\x93\x83Z\x83\x8B by the poster\n"));
  EXPECT_FALSE(is_cancel_marker("\x81\xA6\x83L\x83\x83\x83\x93\x83Z\n"));
  EXPECT_TRUE(ends_header("---\n"));
  EXPECT_TRUE(ends_header("-----------\n"));
  EXPECT_FALSE(ends_header("--\n"));
  // The fourth byte must be a blank; here a line feed stands in its place.
  EXPECT_TRUE(ends_body("=== anything\n"));
  EXPECT_FALSE(ends_body("===\n"));
}

TEST(LogLines, AddressOutOfAFromText) {
  struct Case {
    std::string from;
    // In the row with two "@", the first is followed by 0x82, a lead byte, so the second is taken
    // and the blank before "b" bounds it.
    std::string address;
  } cases[] = {
      {"taro@example.jp (Taro)", "taro@example.jp"},
      {"Taro <taro@example.jp>", "taro@example.jp"},
      {"\"Taro Yamada\" <taro@example.jp>", "taro@example.jp"},
      {"(Taro) taro@example.jp", "taro@example.jp"},
      {"\x8E\x52\x93\x63 <yamada@example.jp>", "yamada@example.jp"},
      {"taro@example.jp", "taro@example.jp"},
      {"Taro Yamada", ""},                        // no "@" at all
      {"a@\x82\xA0 b@example.jp", "b@example.jp"},  // an "@" before a lead byte is passed over
      {"a@\x82\xA0", ""},
      {"name taro@", "taro@"},                     // an "@" at the very end qualifies
      // 0x40 as the trail of a double-byte character is an "@" too.
      {"x\x81@y", "x\x81@y"},
      {"<a@b>c", "a@b"},
  };
  for (const Case& c : cases) EXPECT_EQ(take_address(c.from), c.address) << c.from;
}

}  // namespace
