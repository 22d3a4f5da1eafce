// Archives beyond what the standard index layout holds, as a user meets them:
// more than 65,535 articles, articles that begin past 2 GiB into the log. zeb
// runs in a pseudo-terminal and a terminal emulator renders what it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/file_bytes.h"
#include "tests/index_files.h"
#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/terminal.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kUtf8 = {"LC_ALL=C.UTF-8"};
const std::string kEnd = "\x1b[F";
const std::string kHome = "\x1b[H";
const std::string kPageUp = "\x1b[5~";

// An article of `lines` body lines, its Subject naming it, as the list shows it.
std::string article(int number, const std::string& group, int i) {
  std::string text = "=== <" + std::to_string(number) + "> " + group + ", 95/01/02\nFrom:    u" + std::to_string(i) +
                     "@example.jp\nSubject: article " + std::to_string(i) + "\n---\n";
  for (int k = 0; k <= i % 3; ++k) text += "body of " + std::to_string(i) + "\n";
  return text;
}

std::string list_row(int i) {
  char lines[16];
  std::snprintf(lines, sizeof lines, "<%05d> ", 5 + i % 3);
  std::string from = "u" + std::to_string(i) + "@example.jp";
  from.resize(15, ' ');
  return lines + from + "  article " + std::to_string(i);
}

std::string menu_row(const std::string& name, int count) {
  return "    " + name + std::string(68 - name.size(), ' ') + " <" + std::to_string(count) + ">";
}

class BigArchives : public testing::Test {
 protected:
  void start(const std::string& log) {
    write_bytes(dir / "news.log", log);
    install_zeb(dir.path(), "");
    terminal.start("exec ./zeb news.log", kUtf8, dir.path());
    ASSERT_TRUE(terminal.wait_for([&] { return highlighted_row(terminal) == 2; }, 60000)) << terminal.screen();
  }

  // Sends keys and waits for the row to be highlighted with `text`.
  void keys_to(const std::string& bytes, int row, const std::string& text) {
    terminal.send(bytes);
    ASSERT_TRUE(terminal.wait_for([&] { return highlighted_row(terminal) == row && terminal.row(row) == text; }))
        << terminal.screen();
  }

  // From a list: back to the menu, and out.
  void quit_cleanly() {
    terminal.send("qq");
    ASSERT_TRUE(terminal.wait_exit()) << terminal.screen();
    EXPECT_EQ(terminal.exit_status(), 0);
    EXPECT_EQ(index_files_in(dir.path()), "");
  }

  ScratchDir dir;
  Terminal terminal;
};

// A log of 70,000 articles: the menu counts them all, and the newest article of
// the biggest group, beyond the 65,535th of the log, is three keys away: Enter,
// End, Enter. Page Up and Home walk the list back to its first article.
TEST_F(BigArchives, EveryArticleOfALogOf70000Articles) {
  std::string log;
  std::vector<int> of_big, of_b;
  for (int i = 0; i < 70000; ++i) {
    const std::string group = i % 35 == 7 ? "fj.a" : i % 35 == 21 ? "fj.b" : "fj.big";  // 66,000 in fj.big
    log += article(i % 30000, group, i);
    if (group == "fj.big") of_big.push_back(i);
    if (group == "fj.b") of_b.push_back(i);
  }
  ASSERT_EQ(of_big.size(), 66000u);
  ASSERT_EQ(of_b.size(), 2000u);
  start(log);
  EXPECT_EQ(terminal.row(2), menu_row("fj.big", 66000));
  EXPECT_EQ(terminal.row(3), menu_row("fj.a", 2000));
  EXPECT_EQ(terminal.row(4), menu_row("fj.b", 2000));
  terminal.send("\r");
  ASSERT_TRUE(terminal.wait_for([&] { return terminal.row(1) == "  fj.big"; })) << terminal.screen();
  // 66,000 articles: 3,000 pages of 22, the last one full.
  keys_to(kEnd, 23, list_row(of_big.back()));
  EXPECT_EQ(terminal.row(2), list_row(of_big[65978]));
  terminal.send("\r");
  ASSERT_TRUE(terminal.wait_for([&] { return terminal.row(4) == "Subject: article 69999"; })) << terminal.screen();
  EXPECT_TRUE(terminal.row(2).starts_with("=== <9999> fj.big")) << terminal.screen();
  terminal.send("\x1b");
  ASSERT_TRUE(terminal.wait_for([&] { return highlighted_row(terminal) == 23; })) << terminal.screen();
  keys_to(kPageUp, 23, list_row(of_big[65977]));
  EXPECT_EQ(terminal.row(2), list_row(of_big[65956]));
  keys_to(kHome, 2, list_row(0));
  keys_to("x", 3, list_row(of_big[1]));
  // The small group that begins last has its own end: 2,000 articles, the last
  // page of 20.
  terminal.send("\x1b");
  ASSERT_TRUE(terminal.wait_for([&] { return terminal.row(1).starts_with("  Newsgroup"); })) << terminal.screen();
  keys_to("xx\r" + kEnd, 21, list_row(of_b.back()));
  quit_cleanly();
}

// A log whose last articles begin beyond 2 GiB, the gigabytes before them a
// hole that takes no disk: they are in the menu and in their list, and their
// pages are read from where they lie.
TEST_F(BigArchives, ArticlesThatBeginBeyond2GiB) {
  const int64_t far = (int64_t{1} << 31) + 4096;
  write_sparse_bytes(dir / "news.log", article(1, "fj.near", 0) + "=== the rest of the stretch is no article\n", far,
                     article(2, "fj.far", 1) + article(3, "fj.near", 2) + article(4, "fj.far", 3));
  install_zeb(dir.path(), "");
  terminal.start("exec ./zeb news.log", kUtf8, dir.path());
  ASSERT_TRUE(terminal.wait_for([&] { return highlighted_row(terminal) == 2; }, 60000)) << terminal.screen();
  EXPECT_EQ(terminal.row(2), menu_row("fj.near", 2));
  EXPECT_EQ(terminal.row(3), menu_row("fj.far", 2));
  keys_to("x\r", 2, list_row(1));
  EXPECT_EQ(terminal.row(3), list_row(3));
  terminal.send("x\r");
  ASSERT_TRUE(terminal.wait_for([&] { return terminal.row(6) == "body of 3"; })) << terminal.screen();
  EXPECT_TRUE(terminal.row(2).starts_with("=== <4> fj.far")) << terminal.screen();
  terminal.send("\x1b");
  ASSERT_TRUE(terminal.wait_for([&] { return terminal.row(1) == "  fj.far"; })) << terminal.screen();
  quit_cleanly();
}

}  // namespace
