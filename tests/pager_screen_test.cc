// The pager as a user sees it: zeb in a pseudo-terminal, an article opened from
// the list, its pages turned, the PAD file opened in a stand-in editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/log_builder.h"
#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/terminal.h"

namespace {

namespace fs = std::filesystem;

// Notes the file it was given.
const char* kEditor = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> args.txt\n";

std::vector<std::string> rows_of(const Terminal& t) {
  std::vector<std::string> rows;
  for (int r = 1; r <= t.rows(); ++r) rows.push_back(t.row(r));
  return rows;
}

class PagerScreen : public testing::Test {
 protected:
  // Starts zeb on two articles, the first the one given, and opens it.
  void open(const TestArticle& first, const std::string& cfg_extra = "") {
    TestArticle second;
    second.number = 2;
    second.subject = "the second";
    second.body = {"short"};
    write_bytes(dir / "news.log", log_text({first, second}));
    write_bytes(dir / "ed", kEditor);
    fs::permissions(dir / "ed", fs::perms::owner_all);
    install_zeb(dir.path(), "editor = ./ed\r\npadfile = my.pad\r\n" + cfg_extra);
    t.start("exec ./zeb news.log", {"LC_ALL=C.UTF-8"}, dir.path());
    ASSERT_TRUE(t.wait_for_text("fj.test"));
    t.send("\r");
    ASSERT_TRUE(t.wait_for_text("the second"));
    t.send("\r");
    ASSERT_TRUE(t.wait_for([&] { return t.row(2).rfind("=== <", 0) == 0; })) << t.screen();
    t.wait_quiet(60);
  }

  void keys(const std::string& bytes) {
    t.send(bytes);
    // A lone ESC is a key only once nothing has followed it for 50 ms: the
    // screen changes after that, later still on a loaded machine.
    t.wait_quiet(bytes.ends_with('\x1b') ? 250 : 60);
  }

  // Opens an article of 90 lines in a window `rows` high, turns to its second
  // page, makes the window `resized` rows high and reads on to the end: every
  // line of the article once, in order, in pages of `page_rows` from the resize on.
  void read_through_a_resize(int rows, int resized, size_t page_rows) {
    TestArticle a;
    for (int i = 0; i < 90; ++i) a.body.push_back("line " + std::to_string(i));
    t.resize(rows, 80);  // before the start: the size the program starts in
    open(a);
    std::vector<std::string> shown = page_text();
    keys("x");
    size_t before = t.output().size();
    t.resize(resized, 80);
    ASSERT_TRUE(t.wait_for([&] { return t.output().find("\x1b[2J", before) != std::string::npos; }));
    t.wait_quiet(60);
    std::vector<size_t> sizes;
    while (t.row(1).empty()) {
      std::vector<std::string> page = page_text();
      sizes.push_back(page.size());
      shown.insert(shown.end(), page.begin(), page.end());
      keys("x");
    }
    ASSERT_FALSE(sizes.empty());
    for (size_t p = 0; p + 1 < sizes.size(); ++p) EXPECT_EQ(sizes[p], page_rows) << "page " << p + 2;
    EXPECT_LE(sizes.back(), page_rows);
    EXPECT_EQ(t.row(1), "  fj.test");  // the article's end was reached
    std::vector<std::string> lines;
    std::string text = article_lines(a);
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
      lines.push_back(text.substr(at, text.find('\n', at) - at));
    }
    EXPECT_EQ(shown, lines);
  }

  // The page's rows from row 2 down to its last line.
  std::vector<std::string> page_text() const {
    std::vector<std::string> rows;
    for (int r = 2; r <= t.rows() && !t.row(r).empty(); ++r) rows.push_back(t.row(r));
    return rows;
  }

  ScratchDir dir;
  Terminal t;
};

TEST_F(PagerScreen, PagesToTheEndThenBackToTheSameLine) {
  TestArticle a;
  for (int i = 0; i < 40; ++i) a.body.push_back("body line " + std::to_string(i));
  a.body.push_back("100% sure, %d %s");
  open(a);
  EXPECT_EQ(t.row(1), "");
  EXPECT_EQ(t.row(5), "---");
  EXPECT_EQ(t.row(23), "body line 17");
  EXPECT_EQ(t.row(24), "");
  keys("x");
  EXPECT_EQ(t.row(2), "body line 18");
  EXPECT_EQ(t.row(23), "body line 39");
  keys("X");
  EXPECT_EQ(t.row(2), "100% sure, %d %s");
  EXPECT_EQ(t.row(3), "");
  keys("2");  // the last page: back to the list, on the same line
  EXPECT_EQ(t.row(1), "  fj.test");
  EXPECT_TRUE(t.reverse_at(2, 1));
  EXPECT_FALSE(t.reverse_at(3, 1));
  keys("x\r");  // an article that fits one page
  EXPECT_EQ(t.row(2), "=== <2> fj.test, 95/01/02 00:00:00");
  EXPECT_EQ(t.row(6), "short");
  keys("x");
  EXPECT_TRUE(t.reverse_at(3, 1)) << t.screen();
  EXPECT_EQ(t.row(1), "  fj.test");
}

TEST_F(PagerScreen, KeysThatMeanNothingChangeNothing) {
  TestArticle a;
  a.body.assign(30, "text");
  open(a);
  std::string before = t.output();
  t.send("qe85\rzZ\x1b[15~\x1b[A");
  EXPECT_TRUE(t.wait_quiet(200));
  EXPECT_EQ(t.output(), before);
  keys("\x1b");  // ESC leaves from any page
  EXPECT_EQ(t.row(1), "  fj.test");
}

TEST_F(PagerScreen, PageDownIsXAndTheOtherPagingKeysDoNothing) {
  TestArticle a;
  for (int i = 0; i < 40; ++i) a.body.push_back("body line " + std::to_string(i));
  open(a);
  // Page Up, Home and End in every form: the pager goes forward only.
  std::string before = t.output();
  t.send("\x1b[5~\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[F\x1bOF\x1b[4~\x1b[8~");
  EXPECT_TRUE(t.wait_quiet(200));
  EXPECT_EQ(t.output(), before);
  keys("\x1b[6~");
  EXPECT_EQ(t.row(2), "body line 18");
  EXPECT_EQ(t.row(23), "body line 39");
  keys("\x1b[6~");  // the last page, and on it, back to the list on the same line
  EXPECT_EQ(t.row(1), "  fj.test");
  EXPECT_TRUE(t.reverse_at(2, 1));
}

TEST_F(PagerScreen, TheEditorOnThePadFileThenTheSamePage) {
  TestArticle a;
  a.body.assign(17, "line");
  a.body.push_back(std::string(79, 'g') + "\x8A\xBF" + "tail");  // the second page begins with 漢
  open(a);
  keys("x");
  std::vector<std::string> page = rows_of(t);
  EXPECT_EQ(page[1], "漢tail");
  keys("p");
  EXPECT_EQ(read_bytes(dir / "args.txt"), "my.pad\n");
  EXPECT_EQ(rows_of(t), page);
  keys("P");
  EXPECT_EQ(read_bytes(dir / "args.txt"), "my.pad\nmy.pad\n");
  EXPECT_EQ(rows_of(t), page);
  EXPECT_FALSE(t.termios_restored());  // raw again: the next key arrives alone
  keys("x");
  EXPECT_EQ(t.row(1), "  fj.test");
}

TEST_F(PagerScreen, NeverScrollsWhenItUsesTheLastRow) {
  TestArticle a;
  for (int i = 0; i < 60; ++i) a.body.push_back(std::string(80, static_cast<char>('a' + i % 26)));
  open(a, "vsize = 24\r\n");
  EXPECT_EQ(t.row(24), std::string(80, 'j'));
  for (int page = 0; page < 4; ++page) keys("x");
  EXPECT_EQ(t.scrolled_lines(), 0);
  EXPECT_EQ(t.row(1), "");
}

TEST_F(PagerScreen, AWindowMadeLowerLosesNoLine) { read_through_a_resize(25, 15, 14); }

TEST_F(PagerScreen, AWindowMadeTallerGetsFullPagesAgain) { read_through_a_resize(15, 25, 22); }

}  // namespace
