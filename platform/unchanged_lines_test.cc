#include "platform/unchanged_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Each letter a line; in the result, the line's index before, or '-'.
std::string matched(std::string_view before, std::string_view after) {
  std::vector<std::string_view> a;
  std::vector<std::string_view> b;
  for (size_t i = 0; i < before.size(); ++i) a.push_back(before.substr(i, 1));
  for (size_t j = 0; j < after.size(); ++j) b.push_back(after.substr(j, 1));
  std::string shown;
  for (size_t line : unchanged_lines(a, b)) shown += line == kNoLine ? '-' : static_cast<char>('0' + line);
  return shown;
}

TEST(UnchangedLines, MatchTheLinesLeftInOrder) {
  struct Case {
    const char* what;
    const char* before;
    const char* after;
    const char* matched;
  } cases[] = {
      {"nothing changed", "abc", "abc", "012"},
      {"a line put in", "abc", "axbc", "0-12"},
      {"lines taken out", "abcde", "ace", "024"},
      {"a line changed", "abc", "axc", "0-2"},
      {"all new", "abc", "xyz", "---"},
      {"an empty text", "", "ab", "--"},
      {"to an empty text", "ab", "", ""},
      // A line moved, there once on each side, matches too.
      {"a line moved to the front", "abcd", "dabc", "3012"},
      {"lines swapped", "ab", "ba", "10"},
      {"a line moved and copied", "abcd", "dabcd", "-0123"},
      // Lines there more than once match by their neighbours.
      {"blank lines between changes", "_a_b_c_", "_a_x_c_", "012-456"},
      {"a repeated line changed in one place", "eaebe", "eaexe", "012-4"},
      {"a repeated line put in at the front", "eabe", "eeabe", "0-123"},
      {"only repeated lines", "eee", "exe", "0-2"},
      {"repeated lines with no anchor", "abab", "baba", "123-"},
      {"a copy of a line put in after it", "abc", "abbc", "01-2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(matched(c.before, c.after), c.matched);
  }
}

// A long text of many edits, and lines that recur all through it: every line
// left as it was matches.
TEST(UnchangedLines, EveryLineLeftMatchesInALongText) {
  std::vector<std::string> text;
  for (int i = 0; i < 60000; ++i) text.push_back(i % 7 == 0 ? std::string("> ") : "line " + std::to_string(i));
  std::vector<std::string> edited;
  std::vector<size_t> expected;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i % 101 == 50) continue;  // taken out
    if (i % 97 == 3) {
      edited.push_back("changed " + std::to_string(i));
      expected.push_back(kNoLine);
      continue;
    }
    if (i % 89 == 7) {
      edited.push_back("typed");
      expected.push_back(kNoLine);
    }
    edited.push_back(text[i]);
    expected.push_back(i);
  }
  const std::vector<std::string_view> before(text.begin(), text.end());
  const std::vector<std::string_view> after(edited.begin(), edited.end());
  EXPECT_EQ(unchanged_lines(before, after), expected);
}

}  // namespace
