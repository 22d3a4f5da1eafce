/*
 * Checks template expansion against tables of a template and the text it must give. The cases
 * share one sample article, which a test alters where a field's own value matters, and run through
 * one helper that names the failing case. No file or setting is involved.
 */
#include "replies/template.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// Each field has a text of its own, so an escape that took the wrong field would show.
ArticleRecord article() {
  ArticleRecord a;
  a.number = 1234;
  a.group = "fj.test";
  a.address = "taro@example.jp";
  a.from = "Taro <taro@example.jp>";
  a.subject = "trains";
  a.message_id = "<m1@example.jp>";
  return a;
}

struct Case {
  const char* what;
  std::string template_text;
  std::string expanded;
};

void expect_cases(const ArticleRecord& a, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(expand_template(a, c.template_text), c.expanded);
  }
}

// A dropped "$" or backslash leaves the next byte to be taken afresh. In "$$N" the first "$" is
// followed by no field letter and goes, then "$N" gives 1234; in two backslashes and an "n" the
// second backslash still makes a line feed. The template with a NUL needs its s suffix: as a plain
// literal it would already end at the NUL when the string is built.
TEST(TemplateExpansion, EscapesAndTheBytesAfterThem) {
  expect_cases(article(), {
      {"empty template", "", ""},
      {"no escape, Shift-JIS kept", "Re: \x95\xD4\x90M abc", "Re: \x95\xD4\x90M abc"},
      {"every field", "$N|$G|$A|$F|$S|$M",
       "1234|fj.test|taro@example.jp|Taro <taro@example.jp>|trains|<m1@example.jp>"},
      {"fields side by side", "$S$S", "trainstrains"},
      {"backslash n is a line feed", "a\\nb\\n", "a\nb\n"},
      {"no line feed is added", "$S", "trains"},
      {"lower-case letter is no field", "$n$s", "ns"},
      {"dollar before x", "$x", "x"},
      {"dollar before a digit", "$1", "1"},
      {"two dollars then N", "$$N", "1234"},
      {"two dollars at the end", "ab$$", "ab"},
      {"lone dollar at the end", "ab$", "ab"},
      {"lone backslash at the end", "ab\\", "ab"},
      {"backslash before t", "\\t", "t"},
      {"two backslashes", "a\\\\b", "ab"},
      {"two backslashes then n", "\\\\n", "\n"},
      {"backslash then a field", "\\$S", "trains"},
      {"dollar then backslash n", "$\\n", "\n"},
      {"backslash then dollar at the end", "\\$", ""},
      {"the template ends at a NUL", "ab\0$S"s, "ab"},
      // 0x5C is the trail byte of these characters; the walk does not know it.
      {"trail 0x5C drops", "\x95\\\x8E\xA6", "\x95\x8E\xA6"},     // 表示
      {"trail 0x5C before n", "\x83\\n", "\x83\n"},                // ソn
      {"trail 0x5C before a field", "\x83\\$S", "\x83trains"},     // ソ$S
  });
}

// The field is signed but printed as 16 unsigned bits: -1 gives 65535, and -32768 gives 32768.
TEST(TemplateExpansion, NumberIsUnsigned) {
  struct Number {
    int16_t field;
    const char* text;
  };
  for (Number n : {Number{0, "0"}, Number{7, "7"}, Number{32767, "32767"},
                   Number{-32768, "32768"}, Number{-1, "65535"}}) {
    SCOPED_TRACE(n.field);
    ArticleRecord a = article();
    a.number = n.field;
    EXPECT_EQ(expand_template(a, "<$N>"), std::string("<") + n.text + ">");
  }
}

// With "$Fn" and a From of one backslash, the result is that backslash and an "n", not a line
// feed: the walk moves on in the template, never into the text it has just added.
TEST(TemplateExpansion, FieldTextsGoInUnchanged) {
  ArticleRecord a = article();
  a.subject = "100% $S \\n %s";
  a.from = "\\";
  a.group = "$";
  a.address = "";
  a.message_id = "\x83\\";  // ends in a 0x5C trail byte
  expect_cases(a, {
      {"percent, dollar and backslash in a field", "Re: $S", "Re: 100% $S \\n %s"},
      {"a field that is one backslash, then n", "$Fn", "\\n"},
      {"a field that is one dollar, then S", "$GS", "$S"},
      {"empty address", "<$A>", "<>"},
      {"trail 0x5C in a field", "$M\\n", "\x83\\\n"},
  });
}

// Each round adds 99 bytes and a line feed, so 20 rounds make 2000 bytes from a template of 80,
// well past the room reserved at the start.
TEST(TemplateExpansion, GrowsPastAThousandBytes) {
  ArticleRecord a = article();
  a.from = std::string(99, 'f');
  std::string template_text;
  for (int i = 0; i < 20; ++i) template_text += "$F\\n";
  std::string expected;
  for (int i = 0; i < 20; ++i) expected += a.from + "\n";
  std::string got = expand_template(a, template_text);
  EXPECT_EQ(got.size(), 2000u);
  EXPECT_EQ(got, expected);
}

}  // namespace
