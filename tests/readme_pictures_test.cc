// The README shows each screen as text, taken from a real run of zeb on the
// sample log in an 80x24 UTF-8 terminal. This test makes the same run and holds
// the README's pictures to it. With ZEB_UPDATE_README=1 it writes the pictures
// into the README instead:
//   ZEB_UPDATE_README=1 build/zeb_tests --gtest_filter='ReadmePictures.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/terminal.h"

namespace {

namespace fs = std::filesystem;

const fs::path kReadme = fs::path(ZEB_SOURCE_DIR) / "README.md";

// Whether a character takes two columns: the East Asian wide ranges that
// Japanese text uses.
bool is_wide(const std::string& utf8) {
  if (utf8.size() < 3) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(utf8.data());
  char32_t cp = utf8.size() == 3 ? (b[0] & 0x0F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F) : 0x20000;
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6) || cp >= 0x20000;
}

// The row as a terminal shows it. The emulator keeps the left half of a wide
// character whose right half was written over (the dialog's frame does that);
// a terminal shows a blank there, and so does the picture, which keeps every
// later column in its place.
std::string row_text(const Terminal& t, int r) {
  std::string row;
  for (int c = 1; c <= t.cols(); ++c) {
    std::string cell = t.text_at(r, c);
    if (cell.empty()) continue;  // the right half of a wide character
    if (is_wide(cell) && (c == t.cols() || !t.text_at(r, c + 1).empty())) cell = " ";
    row += cell;
  }
  return row;
}

// A row that holds reverse video (a title bar or the highlighted line) is marked
// by ">>" in a margin of three columns; every other row gets three blanks.
std::string picture(const Terminal& t) {
  std::string text;
  for (int r = 1; r <= t.rows(); ++r) {
    bool reverse = false;
    for (int c = 1; c <= t.cols() && !reverse; ++c) reverse = t.reverse_at(r, c);
    std::string row = (reverse ? ">> " : "   ") + row_text(t, r);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    text += row + "\n";
  }
  return text;
}

// A picture in the README: the line "<!-- picture NAME -->", a line "```text",
// the rows, and a line "```".
struct Block {
  size_t begin = std::string::npos;  // the first byte of the rows
  size_t end = std::string::npos;    // the closing fence
};

Block find_block(const std::string& readme, const std::string& name) {
  const std::string opening = "<!-- picture " + name + " -->\n```text\n";
  Block block;
  size_t at = readme.find(opening);
  if (at == std::string::npos) return block;
  block.begin = at + opening.size();
  block.end = readme.find("\n```\n", block.begin - 1);
  if (block.end != std::string::npos) ++block.end;
  return block;
}

class ReadmePictures : public testing::Test {
 protected:
  // Waits for the screen to show what the step is after, then for the output to
  // stop, so that the picture is of a finished screen.
  void settle(const std::function<bool()>& ready) {
    ASSERT_TRUE(t.wait_for(ready)) << t.screen();
    ASSERT_TRUE(t.wait_quiet(200)) << t.screen();
  }

  ScratchDir dir;
  Terminal t{24, 80};
  std::vector<std::pair<std::string, std::string>> pictures;
};

TEST_F(ReadmePictures, AreThoseOfARealRun) {
  install_zeb(dir.path(), read_bytes(fs::path(ZEB_SOURCE_DIR) / "examples/zeb.cfg"));
  t.start("exec ./zeb '" + std::string(ZEB_SOURCE_DIR) + "/examples/sample.log'", {"LC_ALL=C.UTF-8"},
          dir.path());

  // The menu with the third newsgroup highlighted.
  ASSERT_NO_FATAL_FAILURE(settle([&] { return t.reverse_at(2, 5); }));
  t.send("xx");
  ASSERT_NO_FATAL_FAILURE(settle([&] { return t.reverse_at(4, 5) && !t.reverse_at(2, 5); }));
  ASSERT_EQ(t.row(4).find("    fj.comp.misc "), 0u) << t.screen();
  pictures.emplace_back("newsgroup-menu", picture(t));

  t.send("\r");
  ASSERT_NO_FATAL_FAILURE(settle([&] { return t.row(1) == "  fj.comp.misc" && t.reverse_at(2, 1); }));
  pictures.emplace_back("article-list", picture(t));

  t.send("\r");
  ASSERT_NO_FATAL_FAILURE(settle([&] { return t.row(2).starts_with("=== <9213> fj.comp.misc"); }));
  pictures.emplace_back("pager", picture(t));

  t.send("r");
  ASSERT_NO_FATAL_FAILURE(settle([&] {
    return t.row(10).find("[YES]") != std::string::npos && t.cursor() == Terminal::Position{11, 1};
  }));
  pictures.emplace_back("reply-dialog", picture(t));

  // QUIT, then back through the pager, the list and the menu to the end.
  t.send("q");
  ASSERT_NO_FATAL_FAILURE(settle([&] { return t.row(10).find("[YES]") == std::string::npos; }));
  t.send("\x1b");
  ASSERT_NO_FATAL_FAILURE(settle([&] { return t.row(1) == "  fj.comp.misc"; }));
  t.send("q");
  ASSERT_NO_FATAL_FAILURE(settle([&] { return t.reverse_at(4, 5); }));
  t.send("q");
  ASSERT_TRUE(t.wait_exit()) << t.screen();
  EXPECT_EQ(t.exit_status(), 0);

  std::string readme = read_bytes(kReadme);
  const bool update = std::getenv("ZEB_UPDATE_README") && std::string(std::getenv("ZEB_UPDATE_README")) == "1";
  for (const auto& [name, rows] : pictures) {
    Block block = find_block(readme, name);
    ASSERT_NE(block.end, std::string::npos) << "README.md has no picture " << name;
    if (update) {
      readme.replace(block.begin, block.end - block.begin, rows);
    } else {
      EXPECT_EQ(readme.substr(block.begin, block.end - block.begin), rows)
          << "The README's picture " << name << " is not the screen zeb shows; rewrite the pictures with\n"
          << "  ZEB_UPDATE_README=1 build/zeb_tests --gtest_filter='ReadmePictures.*'";
    }
  }
  if (update) write_bytes(kReadme, readme);
}

}  // namespace
