// The newsgroup menu and the article list as a user sees them: zeb runs in a
// pseudo-terminal and a terminal emulator renders what it writes.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/log_builder.h"
#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/shown_bytes.h"
#include "tests/sjis_text.h"
#include "tests/terminal.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kUtf8 = {"LC_ALL=C.UTF-8"};

std::string group_name(int g) { return "fj.group." + std::string(g < 10 ? "0" : "") + std::to_string(g); }

// 30 newsgroups in menu order; the first holds 50 articles, the others one each.
std::string thirty_groups_log() {
  std::vector<TestArticle> articles;
  auto add = [&](int g, int i) {
    TestArticle a;
    a.number = 100 + i;
    a.group = group_name(g);
    a.from = "user" + std::to_string(i) + "@example.jp";
    a.subject = "article " + std::to_string(i) + " of " + group_name(g);
    a.body.assign(static_cast<size_t>(i % 5 + 1), "text");
    articles.push_back(a);
  };
  for (int g = 0; g < 30; ++g) add(g, g == 0 ? 0 : 1000 + g);
  for (int i = 1; i < 50; ++i) add(0, i);
  return log_text(articles);
}

std::string menu_row(int g, int count) {
  std::string name = group_name(g);
  return "    " + name + std::string(68 - name.size(), ' ') + " <" + std::to_string(count) + ">";
}

std::string list_row(int i, int group = 0) {
  char lines[16];
  std::snprintf(lines, sizeof lines, "<%05d> ", 4 + i % 5 + 1);
  std::string from = "user" + std::to_string(i) + "@example.jp";
  from = from.substr(0, 15);
  from.resize(15, ' ');
  return lines + from + "  " + "article " + std::to_string(i) + " of " + group_name(group);
}

class Screens : public testing::Test {
 protected:
  void start(const std::string& cfg = "", int rows = 24, const std::vector<std::string>& env = kUtf8) {
    launch(cfg, rows, 80, env);
    ASSERT_TRUE(terminal->wait_for([&] { return highlighted_row(*terminal) == 2; })) << terminal->screen();
  }

  void launch(const std::string& cfg, int rows, int cols, const std::vector<std::string>& env = kUtf8) {
    write_bytes(dir / "news.log", thirty_groups_log());
    install_zeb(dir.path(), cfg);
    terminal = std::make_unique<Terminal>(rows, cols);
    terminal->start("exec ./zeb news.log", env, dir.path());
  }

  // Resizes the window and waits until the screen was cleared and drawn anew.
  void resize(int rows, int cols) {
    size_t before = terminal->output().size();
    terminal->resize(rows, cols);
    ASSERT_TRUE(terminal->wait_for([&] { return terminal->output().find("\x1b[2J", before) != std::string::npos; }));
    terminal->wait_quiet(60);
  }

  // Sends keys and waits until the screen has taken them in.
  void keys(const std::string& bytes) {
    terminal->send(bytes);
    // A lone ESC is a key only once nothing has followed it for 50 ms: the
    // screen changes after that, later still on a loaded machine.
    terminal->wait_quiet(bytes.ends_with('\x1b') ? 250 : 60);
  }

  void expect_ended_cleanly(int status) {
    ASSERT_TRUE(terminal->wait_exit());
    EXPECT_EQ(terminal->exit_status(), status);
    EXPECT_TRUE(terminal->termios_restored()) << terminal->termios_difference();
    EXPECT_FALSE(fs::exists(dir / "zeb_temp.idx"));
    EXPECT_FALSE(fs::exists(dir / "ng_list.idx"));
    EXPECT_FALSE(fs::exists(dir / "temp.idx"));
    for (int r = 1; r <= terminal->rows(); ++r) EXPECT_EQ(terminal->row(r), "") << "row " << r;
  }

  ScratchDir dir;
  std::unique_ptr<Terminal> terminal;
};

TEST_F(Screens, MenuPagesAtTheDefaultSize) {
  start();
  Terminal& t = *terminal;
  EXPECT_EQ(t.row(1), "  Newsgroup\xE9\x81\xB8\xE6\x8A\x9E");  // "  Newsgroup選択"
  for (int c = 1; c <= 79; ++c) {
    if (t.text_at(1, c) != "") {  // the right half of a wide character has no attributes
      EXPECT_TRUE(t.reverse_at(1, c)) << c;
    }
  }
  EXPECT_FALSE(t.reverse_at(1, 80));
  for (int r = 2; r <= 23; ++r) EXPECT_EQ(t.row(r), menu_row(r - 2, r == 2 ? 50 : 1)) << r;
  EXPECT_EQ(t.row(24), "");
  int length = static_cast<int>(menu_row(0, 50).size());
  EXPECT_TRUE(t.reverse_at(2, length));
  EXPECT_FALSE(t.reverse_at(2, length + 1));
  EXPECT_FALSE(t.reverse_at(3, 1));

  keys(std::string(21, 'x'));
  EXPECT_EQ(highlighted_row(t), 23);
  EXPECT_EQ(t.row(2), menu_row(0, 50));  // moves within the page redraw no page
  keys("x");                              // past the bottom row: the next page
  EXPECT_EQ(t.row(1), "  Newsgroup\xE9\x81\xB8\xE6\x8A\x9E");
  for (int r = 2; r <= 9; ++r) EXPECT_EQ(t.row(r), menu_row(20 + r, 1)) << r;
  EXPECT_EQ(t.row(10), "");
  EXPECT_EQ(highlighted_row(t), 2);
  keys(std::string(7, '2'));
  EXPECT_EQ(highlighted_row(t), 9);
  keys("x");  // the last newsgroup: nothing happens
  EXPECT_EQ(highlighted_row(t), 9);
  keys(std::string(7, '8'));
  keys("e");  // above row 2: the previous page, full, with the cursor on its last row
  EXPECT_EQ(t.row(2), menu_row(0, 50));
  EXPECT_EQ(t.row(23), menu_row(21, 1));
  EXPECT_EQ(highlighted_row(t), 23);
  keys("q");
  expect_ended_cleanly(0);
}

TEST_F(Screens, AShortVsizeMakesShortPages) {
  start("vsize = 5\r\n");
  Terminal& t = *terminal;
  for (int r = 2; r <= 5; ++r) EXPECT_EQ(t.row(r), menu_row(r - 2, r == 2 ? 50 : 1));
  EXPECT_EQ(t.row(6), "");
  keys("xxxx");
  EXPECT_EQ(t.row(2), menu_row(4, 1));
  EXPECT_EQ(t.row(6), "");
  EXPECT_EQ(highlighted_row(t), 2);
  keys("e");
  EXPECT_EQ(highlighted_row(t), 5);
  EXPECT_EQ(t.row(2), menu_row(0, 50));
}

TEST_F(Screens, VsizeOneStillShowsALine) {
  start("vsize = 1\r\n");
  Terminal& t = *terminal;
  EXPECT_EQ(t.row(2), menu_row(0, 50));
  EXPECT_EQ(t.row(3), "");
  keys("x");
  EXPECT_EQ(t.row(2), menu_row(1, 1));
  EXPECT_EQ(t.row(3), "");
}

TEST_F(Screens, ArticleListPagesEndAtTheNextGroup) {
  start();
  Terminal& t = *terminal;
  keys("xx");
  keys("\r");  // a group of one article first
  EXPECT_EQ(t.row(1), "  " + group_name(2));
  for (int c = 1; c <= 80; ++c) EXPECT_TRUE(t.reverse_at(1, c)) << c;
  EXPECT_EQ(t.row(2), list_row(1002, 2));
  EXPECT_EQ(t.row(3), "");
  keys("\x1b");
  EXPECT_EQ(highlighted_row(t), 4);  // the menu comes back on the same line
  EXPECT_EQ(t.row(2), menu_row(0, 50));

  keys("ee\r");
  EXPECT_EQ(t.row(1), "  " + group_name(0));
  for (int r = 2; r <= 23; ++r) EXPECT_EQ(t.row(r), list_row(r - 2)) << r;
  EXPECT_TRUE(t.reverse_at(2, 80));  // the line fills the row
  keys(std::string(44, 'x'));  // to the third page
  EXPECT_EQ(highlighted_row(t), 2);
  for (int r = 2; r <= 7; ++r) EXPECT_EQ(t.row(r), list_row(42 + r)) << r;
  EXPECT_EQ(t.row(8), "");  // the next group's records are never shown
  keys(std::string(5, 'x'));
  keys("x");
  EXPECT_EQ(highlighted_row(t), 7);
  keys("Q");
  EXPECT_EQ(t.row(1), "  Newsgroup\xE9\x81\xB8\xE6\x8A\x9E");
  EXPECT_EQ(highlighted_row(t), 2);

  keys(std::string(29, 'x') + "\r");  // the last group: its page ends at the end of the file
  EXPECT_EQ(t.row(1), "  " + group_name(29));
  EXPECT_EQ(t.row(2), list_row(1029, 29));
  EXPECT_EQ(t.row(3), "");
  keys("q\x1b");
  expect_ended_cleanly(0);
}

TEST_F(Screens, EveryEntryStartsTheListAfresh) {
  start();
  Terminal& t = *terminal;
  for (int round = 0; round < 3; ++round) {
    keys("\r");
    EXPECT_EQ(highlighted_row(t), 2) << round;
    EXPECT_EQ(t.row(2), list_row(0)) << round;
    keys("xxx\x1b");
  }
  EXPECT_EQ(t.row(2), menu_row(0, 50));
}

TEST_F(Screens, KeysThatArriveAsSequences) {
  start();
  Terminal& t = *terminal;
  keys("\x1b[B\x1b[B\x1bOB");  // Down, in both forms
  EXPECT_EQ(highlighted_row(t), 5);
  keys("\x1b[A");
  EXPECT_EQ(highlighted_row(t), 4);
  keys("X");
  EXPECT_EQ(highlighted_row(t), 5);
  keys("E");
  EXPECT_EQ(highlighted_row(t), 4);
  std::string before = t.output();
  // Function keys, Insert, Ctrl-PgUp, Ctrl-Home, a mouse report, Alt+x and keys
  // without a meaning change nothing, and none of them leaves the screen as ESC
  // would.
  t.send("\x1b[15~\x1b[2~\x1b[5;5~\x1b[1;5H\x1b[M !!\x1b[<0;10;5M\x1bxzZ7\x01");
  EXPECT_TRUE(t.wait_quiet(200));
  EXPECT_EQ(t.output(), before);
  keys("5");  // "5" chooses as Enter does
  EXPECT_EQ(t.row(1), "  " + group_name(2));
  keys("\x1b");  // a lone ESC leaves
  EXPECT_EQ(t.row(1), "  Newsgroup\xE9\x81\xB8\xE6\x8A\x9E");
  keys("\x1b");
  expect_ended_cleanly(0);
}

TEST_F(Screens, ATerminatingSignalEndsAsANormalEndWould) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    start();
    keys("x\r");
    terminal->signal(sig);
    expect_ended_cleanly(128 + sig);
  }
  // Ctrl-\ typed on the menu and in the pager, as the terminal turns it into SIGQUIT.
  for (const char* keys_before : {"", "\r\r"}) {
    SCOPED_TRACE(*keys_before ? "the pager" : "the menu");
    start();
    keys(keys_before);
    terminal->send("\x1c");
    expect_ended_cleanly(128 + SIGQUIT);
  }
}

TEST_F(Screens, SuspendAndResizeDrawTheScreenAgain) {
  start();
  Terminal& t = *terminal;
  keys("xxx");
  // The program leads its session here, where Ctrl-Z's stop is discarded by the
  // system; the console's own tests stop it under job control. Coming back from
  // any stop sets raw mode again and draws the screen again.
  t.signal(SIGSTOP);
  size_t before = t.output().size();
  t.signal(SIGCONT);
  ASSERT_TRUE(t.wait_for([&] { return t.output().find("\x1b[2J", before) != std::string::npos; }));
  t.wait_quiet(100);
  EXPECT_EQ(highlighted_row(t), 5);
  keys("x");
  EXPECT_EQ(highlighted_row(t), 6);

  before = t.output().size();
  t.resize(30, 80);
  ASSERT_TRUE(t.wait_for([&] { return t.output().find("\x1b[2J", before) != std::string::npos; }));
  t.wait_quiet(100);
  EXPECT_EQ(highlighted_row(t), 6);
  EXPECT_EQ(t.row(24), "");  // vsize stays what it was at start
  keys("q");
  expect_ended_cleanly(0);
}

// The row on which the line `text` is highlighted, 0 when it is on no row or not
// highlighted.
int row_highlighted(const Terminal& t, const std::string& text) {
  int r = highlighted_row(t);
  return r != 0 && t.row(r) == text ? r : 0;
}

TEST_F(Screens, AResizeKeepsTheSameRecordHighlighted) {
  start();
  Terminal& t = *terminal;
  keys(std::string(20, 'x'));
  ASSERT_EQ(row_highlighted(t, menu_row(20, 1)), 22);
  resize(15, 80);  // pages of 14 rows: the 21st newsgroup is on the second page's 7th row
  EXPECT_EQ(row_highlighted(t, menu_row(20, 1)), 8) << t.screen();
  for (int r = 2; r <= 15; ++r) EXPECT_EQ(t.row(r), menu_row(12 + r, 1)) << r;
  keys("x");
  EXPECT_EQ(row_highlighted(t, menu_row(21, 1)), 9);
  keys(std::string(8, 'e'));  // above the second page's first row: the first page's last
  EXPECT_EQ(row_highlighted(t, menu_row(13, 1)), 15);
  EXPECT_EQ(t.row(2), menu_row(0, 50));
  resize(24, 80);
  EXPECT_EQ(row_highlighted(t, menu_row(13, 1)), 15);
  EXPECT_EQ(t.row(23), menu_row(21, 1));
  EXPECT_EQ(t.row(24), "");

  keys(std::string(13, 'e') + "\r");  // the article list of the first newsgroup, 50 articles
  keys(std::string(20, 'x'));
  ASSERT_EQ(row_highlighted(t, list_row(20)), 22);
  resize(15, 80);
  EXPECT_EQ(row_highlighted(t, list_row(20)), 8) << t.screen();
  keys("\x1b");
  EXPECT_EQ(row_highlighted(t, menu_row(0, 50)), 2);
  keys("q");
  expect_ended_cleanly(0);
}

// Every form each paging key comes in.
const std::vector<std::string> kHomeKeys = {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"};
const std::vector<std::string> kEndKeys = {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"};
const std::string kPageUp = "\x1b[5~";
const std::string kPageDown = "\x1b[6~";

std::string menu_entry(int g) { return menu_row(g, g == 0 ? 50 : 1); }
std::string list_entry(int i) { return list_row(i); }

// Keys and what they leave on a list: the entry on row 2 and the highlighted
// row. A key at an edge of the list writes nothing at all.
struct Step {
  std::string keys;
  int top;
  int highlighted;
  bool writes = true;
};

class PagingKeys : public Screens {
 protected:
  // Sends each step's keys and checks the page they leave: the entries from `top`
  // on, one a row down to the last row the list uses or the list's end, then
  // blank rows.
  void walk(const std::vector<Step>& steps, int count, int last_row, std::string (*line)(int)) {
    Terminal& t = *terminal;
    for (const Step& s : steps) {
      SCOPED_TRACE(shown_bytes(s.keys));
      const std::string before = t.output();
      t.send(s.keys);
      if (!s.writes) {
        EXPECT_TRUE(t.wait_quiet(200));
        EXPECT_EQ(shown_bytes(t.output().substr(before.size())), "");
        continue;
      }
      const std::string want = line(s.top + s.highlighted - 2);
      ASSERT_TRUE(t.wait_for([&] { return t.row(2) == line(s.top) && row_highlighted(t, want) == s.highlighted; }))
          << t.screen();
      t.wait_quiet(60);
      for (int r = 2; r <= t.rows(); ++r) {
        const int entry = s.top + r - 2;
        EXPECT_EQ(t.row(r), r <= last_row && entry < count ? line(entry) : "") << "row " << r;
      }
    }
  }
};

TEST_F(PagingKeys, PagesOfTheDefaultSizeAndAShortLastPage) {
  start();
  // The menu's 30 newsgroups: a page of 22 and one of 8.
  std::vector<Step> menu = {
      {kPageDown, 22, 2},  {kPageDown, 22, 9}, {kPageDown, 22, 9, false}, {kPageUp, 0, 9},
      {kPageUp, 0, 2},     {kPageUp, 0, 2, false},
      {"xxx" + kPageUp, 0, 2},  // on the first page, to the first line
  };
  for (size_t i = 0; i < kEndKeys.size(); ++i) {
    menu.push_back({kEndKeys[i], 22, 9});
    menu.push_back({kEndKeys[i], 22, 9, false});
    menu.push_back({kHomeKeys[i], 0, 2});
    menu.push_back({kHomeKeys[i], 0, 2, false});
  }
  walk(menu, 30, 23, menu_entry);

  // A move within the page writes the two lines again, and nothing else.
  keys("xxx");
  const std::string before = terminal->output();
  terminal->send(kHomeKeys[0]);
  ASSERT_TRUE(terminal->wait_for([&] { return highlighted_row(*terminal) == 2; }));
  terminal->wait_quiet(60);
  EXPECT_EQ(shown_bytes(terminal->output().substr(before.size())),
            shown_bytes("\x1b[5;1H\x1b[m" + menu_entry(3) + "\x1b[2;1H\x1b[7m" + menu_entry(0) + "\x1b[m"));

  // The first newsgroup's 50 articles: pages of 22, 22 and 6.
  keys("\r");
  walk({{kEndKeys[1], 44, 7},
        {kPageUp, 22, 7},
        {kPageUp, 0, 7},
        {kPageUp, 0, 2},
        {kPageDown + kPageDown, 44, 2},
        {"x" + kPageUp + kPageDown, 44, 3},
        {kPageDown, 44, 7},
        {kPageDown, 44, 7, false}},
       50, 23, list_entry);
  // The last article, and back on its line.
  keys("\r");
  EXPECT_EQ(terminal->row(2).substr(0, 9), "=== <149>");
  keys("\x1b");
  EXPECT_EQ(row_highlighted(*terminal, list_entry(49)), 7);
  walk({{kHomeKeys[3], 0, 2}}, 50, 23, list_entry);
  keys("\x1b");
  EXPECT_EQ(row_highlighted(*terminal, menu_entry(0)), 2);
  keys("q");
  expect_ended_cleanly(0);
}

TEST_F(PagingKeys, ListsOfWholePages) {
  start("vsize = 11\r\n");
  // 30 newsgroups, 50 articles: pages of 10 each, the last one full.
  walk({{kPageDown, 10, 2},
        {kPageDown + kPageDown, 20, 11},
        {kPageDown, 20, 11, false},
        {kPageUp, 10, 11},
        {kHomeKeys[2], 0, 2},
        {kEndKeys[2], 20, 11}},
       30, 11, menu_entry);
  keys(kHomeKeys[0] + "\r");
  walk({{kEndKeys[3], 40, 11}, {kPageUp + kPageUp, 20, 11}, {"e" + kPageDown, 30, 10}}, 50, 11, list_entry);
}

TEST_F(PagingKeys, OneLineAPage) {
  start("vsize = 2\r\n");
  walk({{kPageDown, 1, 2},
        {kPageDown, 2, 2},
        {kEndKeys[0], 29, 2},
        {kPageDown, 29, 2, false},
        {kPageUp, 28, 2},
        {kHomeKeys[1], 0, 2},
        {kPageUp, 0, 2, false}},
       30, 2, menu_entry);
  keys("\r");
  walk({{kEndKeys[0], 49, 2}, {kPageUp, 48, 2}, {kHomeKeys[0], 0, 2}}, 50, 2, list_entry);
}

TEST_F(PagingKeys, AResizeKeepsTheRecordAPagingKeyHighlighted) {
  start();
  keys("\r");
  walk({{kEndKeys[0], 44, 7}}, 50, 23, list_entry);
  resize(15, 80);  // pages of 14 rows: the 50th article is on the fourth page's 8th row
  EXPECT_EQ(row_highlighted(*terminal, list_entry(49)), 9) << terminal->screen();
  walk({{kPageUp, 28, 9}, {kPageDown, 42, 9}}, 50, 15, list_entry);
}

// "画面の幅を80桁以上にしてください"
const std::string kNarrowNotice = "\xE7\x94\xBB\xE9\x9D\xA2\xE3\x81\xAE\xE5\xB9\x85\xE3\x82\x92" "80"
                                  "\xE6\xA1\x81\xE4\xBB\xA5\xE4\xB8\x8A\xE3\x81\xAB\xE3\x81\x97\xE3\x81\xA6"
                                  "\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84";

// The notice on row 1 and nothing else anywhere.
void expect_notice_alone(const Terminal& t) {
  EXPECT_EQ(t.row(1), kNarrowNotice);
  for (int r = 2; r <= t.rows(); ++r) EXPECT_EQ(t.row(r), "") << "row " << r;
  EXPECT_EQ(t.scrolled_lines(), 0);
}

TEST_F(Screens, ANarrowWindowShowsANoticeAndHoldsTheKeysBack) {
  launch("", 24, 60);
  Terminal& t = *terminal;
  ASSERT_TRUE(t.wait_for_text(kNarrowNotice)) << t.screen();
  t.wait_quiet(100);
  expect_notice_alone(t);
  EXPECT_EQ(t.output().find("Newsgroup"), std::string::npos);  // no screen, not even for a moment
  keys("xx");
  expect_notice_alone(t);

  resize(24, 80);  // the menu, and the keys typed meanwhile
  EXPECT_EQ(t.row(1), "  Newsgroup\xE9\x81\xB8\xE6\x8A\x9E");
  for (int r = 2; r <= 23; ++r) EXPECT_EQ(t.row(r), menu_row(r - 2, r == 2 ? 50 : 1)) << r;
  EXPECT_EQ(highlighted_row(t), 4);

  resize(24, 60);
  expect_notice_alone(t);
  keys("ee\r");
  resize(24, 80);
  EXPECT_EQ(t.row(1), "  " + group_name(0));
  EXPECT_EQ(highlighted_row(t), 2);

  // In the article list no key ends zeb: "x", and "q" back to the menu, wait.
  for (const char* key : {"x", "q"}) {
    SCOPED_TRACE(key);
    resize(24, 60);
    size_t before = t.output().size();
    keys(key);
    EXPECT_EQ(t.output().size(), before);  // nothing acted, nothing was drawn
    expect_notice_alone(t);
    resize(24, 80);
  }
  EXPECT_EQ(t.row(1), "  Newsgroup\xE9\x81\xB8\xE6\x8A\x9E");
  EXPECT_EQ(highlighted_row(t), 2);
  EXPECT_NE(t.output().find("\x1b[3;1H\x1b[7m" + list_row(1)), std::string::npos);  // the list's "x" acted

  // "q" in the menu ends zeb, narrow or not.
  resize(24, 60);
  terminal->send("q");
  expect_ended_cleanly(0);
}

TEST_F(Screens, SignalsEndANarrowWindowToo) {
  for (int sig : {SIGTERM, SIGINT}) {
    launch("", 24, 60);
    ASSERT_TRUE(terminal->wait_for_text(kNarrowNotice)) << terminal->screen();
    if (sig == SIGINT) {
      terminal->send("\x03");  // Ctrl-C
    } else {
      terminal->signal(sig);
    }
    expect_ended_cleanly(128 + sig);
  }
}

TEST_F(Screens, JapaneseIsConvertedWithItsColumnsKept) {
  std::vector<TestArticle> articles(2);
  articles[0].group = "fj.nihongo";
  articles[0].from = sjis("山田太郎 <yamada@example.jp>");
  articles[0].subject = sjis("日本語の題名です");
  articles[1] = articles[0];
  articles[1].from = std::string(14, 'a') + sjis("漢字");  // the 15-byte cut halves a character
  articles[1].subject = sjis("\tタブと%dと\x1b[31m");
  write_bytes(dir / "news.log", log_text(articles));
  install_zeb(dir.path(), "");
  Terminal t;
  t.start("exec ./zeb news.log", kUtf8, dir.path());
  ASSERT_TRUE(t.wait_for_text("fj.nihongo"));
  t.send("\r");
  ASSERT_TRUE(t.wait_for_text("<00004>"));
  t.wait_quiet(60);
  EXPECT_EQ(t.row(2), "<00004> 山田太郎 <yamad  日本語の題名です");
  EXPECT_EQ(t.text_at(2, 9), "山");
  EXPECT_EQ(t.text_at(2, 10), "");
  EXPECT_EQ(t.text_at(2, 26), "日");  // Subject in its own column
  EXPECT_EQ(t.row(3).substr(0, 8 + 14 + 1), "<00004> aaaaaaaaaaaaaa?");
  // Control bytes show as one placeholder column each, a tab as a blank.
  EXPECT_EQ(t.text_at(3, 26), " ");
  EXPECT_EQ(t.text_at(3, 27), "タ");
  EXPECT_NE(t.row(3).find("%d"), std::string::npos);
  EXPECT_EQ(t.fg_index(3, 40), -1);  // the ESC in the Subject coloured nothing
  EXPECT_EQ(t.output().find("\x1b[31"), std::string::npos);
}

TEST_F(Screens, UnderTheCLocaleBytesPassUnchanged) {
  start("", 24, {"LC_ALL=C"});
  // The title's Shift-JIS bytes reach the terminal as they are.
  EXPECT_NE(terminal->output().find("  Newsgroup\x91I\x91\xF0"), std::string::npos);
  keys("q");
  expect_ended_cleanly(0);
}

// zeb reads the index files it holds, not their names: index files taken away
// while the menu runs change nothing the user sees.
TEST_F(Screens, IndexFilesThatVanishWhileTheMenuRuns) {
  start();
  fs::remove(dir / "zeb_temp.idx");
  fs::remove(dir / "ng_list.idx");
  keys("\r");
  EXPECT_EQ(terminal->row(2), list_row(0));
  keys("q");
  EXPECT_EQ(terminal->row(2), menu_row(0, 50));
  keys("q");
  expect_ended_cleanly(0);
}

TEST_F(Screens, ALogThatVanishesWhileTheMenuRuns) {
  start();
  fs::remove(dir / "news.log");
  terminal->send("\r");
  ASSERT_TRUE(terminal->wait_exit());
  EXPECT_EQ(terminal->exit_status(), 1);
  // "ログファイルがオープン出来ません"
  EXPECT_NE(terminal->output().find("ログファイルがオープン出来ません\r\n"), std::string::npos) << terminal->screen();
  EXPECT_TRUE(fs::exists(dir / "zeb_temp.idx"));
  EXPECT_TRUE(fs::exists(dir / "ng_list.idx"));
}

}  // namespace
