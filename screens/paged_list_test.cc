// The paged list on its own: a list of lines made by index, keys fed to the
// console, and what it drew rendered by a terminal emulator.
#include "screens/paged_list.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdio>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "tests/console_testing.h"

namespace {

// Every form each key comes in.
const std::vector<std::string> kPageDown = {"\x1b[6~"};
const std::vector<std::string> kPageUp = {"\x1b[5~"};
const std::vector<std::string> kHome = {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"};
const std::vector<std::string> kEnd = {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"};
const std::string kDown = "x";

// What the terminal shows after the bytes: each row's text and the highlighted row.
struct Screen {
  std::vector<std::string> rows;  // rows[0] is row 1
  // Stays 0 when no row below the title is in reverse video.
  int highlighted = 0;
};

// Plays the bytes into a fresh 24 by 80 terminal and reads its cells back, so the tests compare
// the final picture, not the order of writes. A cell's first code point is narrowed to a char,
// which is enough for the ASCII texts used here.
Screen render(const std::string& bytes) {
  VTerm* vt = vterm_new(24, 80);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, bytes.data(), bytes.size());
  Screen shown;
  for (int r = 0; r < 24; ++r) {
    std::string row;
    for (int c = 0; c < 80; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
      row += cell.chars[0] ? static_cast<char>(cell.chars[0]) : ' ';
      // Row 1 is left out because the title is reversed too. The first cell speaks for its whole
      // row, and if several rows were reversed the lowest would be reported.
      if (c == 0 && r > 0 && cell.attrs.reverse) shown.highlighted = r + 1;
    }
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    shown.rows.push_back(row);
  }
  vterm_free(vt);
  return shown;
}

std::string rec(uint64_t i) {
  char text[32];
  std::snprintf(text, sizeof text, "rec%04llu", static_cast<unsigned long long>(i));
  return text;
}

struct ListRun {
  std::string output;           // every byte the list wrote
  std::vector<uint64_t> asked;  // the entries whose lines it asked for, in order
  // The -1 means that nothing was chosen, as no entry has that index.
  int64_t chosen = -1;
};

// Runs a list of `count` entries ("rec0000"...) with the keys, then "q".
ListRun run(uint64_t count, int16_t rows, const std::string& keys) {
  ListRun result;
  ConsoleForTest console("C", ConsoleForTest::On::pipes);
  // The title takes one row, so 23 rows give pages of 22 entries and 2 rows give pages of one.
  vsize = rows;
  PagedList list;
  list.count = count;
  list.title = "TITLE";
  list.line = [&](uint64_t i) -> std::optional<std::string> {
    result.asked.push_back(i);
    return rec(i);
  };
  list.choose = [&](uint64_t i) { result.chosen = static_cast<int64_t>(i); };
  ListCursor cursor;
  // The keys are queued before the list starts. The closing "q" makes run_paged_list return;
  // without it the loop would ask for another key.
  console.send(keys + "q");
  run_paged_list(list, cursor);
  // The height is a global, so it is put back for tests that run a list without setting it and
  // expect 23 rows.
  vsize = 23;
  result.output = console.output();
  return result;
}

Screen shown(uint64_t count, int16_t rows, const std::string& keys) { return render(run(count, rows, keys).output); }

// The rows 2 on of a page holding entries first..last, the rest blank.
void expect_page(const Screen& s, uint64_t first, uint64_t last, int16_t rows) {
  EXPECT_EQ(s.rows[0], "TITLE");
  for (int r = 2; r <= rows; ++r) {
    uint64_t index = first + static_cast<uint64_t>(r - 2);
    // Rows count from 1 and the vector from 0, hence r - 1. Entries past `last` must leave their
    // rows blank, which also catches remains of a longer page.
    EXPECT_EQ(s.rows[static_cast<size_t>(r - 1)], index <= last ? rec(index) : "") << "row " << r;
  }
  // The terminal has 24 rows whatever the list's height, so anything drawn below the rows in use
  // shows up here.
  for (int r = rows + 1; r <= 24; ++r) EXPECT_EQ(s.rows[static_cast<size_t>(r - 1)], "") << "row " << r;
}

std::string times(int n, const std::string& key) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += key;
  return keys;
}

// The page is given by entry indexes, the highlight by screen row. With 50 entries and 23 rows the
// pages are 0 to 21, 22 to 43 and 44 to 49.
struct Case {
  std::string what;
  uint64_t count;
  int16_t rows;
  std::string keys;
  uint64_t first, last;  // the page shown
  int highlighted;       // and its highlighted row
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s = shown(c.count, c.rows, c.keys);
    expect_page(s, c.first, c.last, c.rows);
    EXPECT_EQ(s.highlighted, c.highlighted);
  }
}

// The expected row is 2 + selected % 22 at 23 rows. Sixty Downs on 50 entries stop at entry 49,
// which is on page 49 / 22 = 2 in row 2 + 5 = 7.
TEST(PagedList, MovesAndPageTurns) {
  expect_cases({
      {"start", 50, 23, "", 0, 21, 2},
      {"down within the page", 50, 23, "xxx", 0, 21, 5},
      {"up within the page", 50, 23, "xxxe", 0, 21, 4},
      {"up on the first line does nothing", 50, 23, "e8", 0, 21, 2},
      {"down past the bottom row", 50, 23, std::string(22, 'x'), 22, 43, 2},
      {"up past the top row", 50, 23, std::string(22, 'x') + "e", 0, 21, 23},
      {"a last page shorter than a page", 50, 23, std::string(44, 'x'), 44, 49, 2},
      {"down stops on the last line", 50, 23, std::string(60, 'x'), 44, 49, 7},
      {"a list of one entry", 1, 23, "xxee", 0, 0, 2},
      {"a multiple of a page: no empty page", 44, 23, std::string(50, 'x'), 22, 43, 23},
      {"vsize 2: every move turns the page", 5, 2, "xxx", 3, 3, 2},
      {"vsize 2, up", 5, 2, "xxxe", 2, 2, 2},
      {"vsize 2, the end", 5, 2, std::string(9, 'x'), 4, 4, 2},
  });
}

// Ten Downs and two page downs go from entry 10 to 32 and then to 49: only 17 entries follow 32,
// fewer than a page of 22, so the last one is taken. Page up from 49 gives 27, in row 7 of the
// page from 22 on.
TEST(PagedList, PagingKeys) {
  const std::string down = kPageDown[0], up = kPageUp[0];
  std::vector<Case> cases = {
      {"page down: the same row of the next page", 50, 23, "xx" + down, 22, 43, 4},
      {"page down twice: onto the short last page", 50, 23, down + down, 44, 49, 2},
      {"page down onto the last page below its end: the last line", 50, 23, times(10, kDown) + down + down, 44, 49,
       7},
      {"page down on the last page: the last line", 50, 23, down + down + "x" + down, 44, 49, 7},
      {"page down on the last line does nothing", 50, 23, down + down + down + down, 44, 49, 7},
      {"page up: the same row of the page before", 50, 23, times(30, kDown) + up, 0, 21, 10},
      {"page up from a page's first row", 50, 23, down + up, 0, 21, 2},
      {"page up on the first page: the first line", 50, 23, "xxxxx" + up, 0, 21, 2},
      {"page up from the last line", 50, 23, times(49, kDown) + up, 22, 43, 7},
      {"a multiple of a page: page down stops on the last line", 44, 23, down + down + down, 22, 43, 23},
      {"a multiple of a page: from the last line up", 44, 23, kEnd[0] + up, 0, 21, 23},
      {"a list of one entry", 1, 23, down + up + kHome[0] + kEnd[0], 0, 0, 2},
      {"vsize 2: page down is down", 5, 2, down + down, 2, 2, 2},
      {"vsize 2: page up is up", 5, 2, kEnd[0] + up, 3, 3, 2},
      {"vsize 2: home", 5, 2, "xxx" + kHome[0], 0, 0, 2},
      {"vsize 2: the last page down", 5, 2, times(4, down), 4, 4, 2},
  };
  // Every form of the key must act alike; substr(1) leaves the escape byte out of the case's name.
  for (const std::string& end : kEnd) {
    cases.push_back({"end " + end.substr(1), 50, 23, end, 44, 49, 7});
    cases.push_back({"end on a list of one page " + end.substr(1), 10, 23, end, 0, 9, 11});
    cases.push_back({"end at vsize 2 " + end.substr(1), 5, 2, end, 4, 4, 2});
  }
  for (const std::string& home : kHome) {
    cases.push_back({"home from the last page " + home.substr(1), 50, 23, kEnd[0] + home, 0, 21, 2});
    cases.push_back({"home within the first page " + home.substr(1), 50, 23, "xxx" + home, 0, 21, 2});
  }
  expect_cases(cases);
}

// What the list wrote for the last of the keys, after the others.
std::string drawn_for(uint64_t count, const std::string& before, const std::string& key) {
  // Both runs start from a reset cursor, so the longer output must begin with the shorter one and
  // the rest belongs to the last key. This needs the closing "q" to write nothing, which the
  // prefix check would show.
  const std::string earlier = run(count, 23, before).output;
  const std::string all = run(count, 23, before + key).output;
  EXPECT_EQ(all.substr(0, earlier.size()), earlier);
  return all.substr(earlier.size());
}

// A line written again, as a Down within the page writes it.
std::string line_at(int row, uint64_t index, bool highlighted) {
  // Mirrors draw_line: the cursor move, then the attribute, then the text. A highlighted line
  // resets the attributes at its end, a plain one before its text.
  std::string bytes = "\x1b[" + std::to_string(row) + ";1H" + (highlighted ? "\x1b[7m" : "\x1b[m") + rec(index);
  return highlighted ? bytes + "\x1b[m" : bytes;
}

// Drawings are compared byte for byte where the highlight stays on its page. Two page downs reach
// entry 44 in row 2, and a third goes to entry 49 in row 7 of the same page, so two lines are
// enough.
TEST(PagedList, AMoveWithinThePageWritesTwoLinesAndOneToAnotherPageDrawsItOnce) {
  const std::string down = kPageDown[0], up = kPageUp[0];
  struct Move {
    const char* what;
    uint64_t count;
    std::string before, key;
    std::string drawn;  // what the key writes; "page" for a page drawn once
  } moves[] = {
      {"down", 50, "", "x", line_at(2, 0, false) + line_at(3, 1, true)},
      {"end on a list of one page", 10, "", kEnd[0], line_at(2, 0, false) + line_at(11, 9, true)},
      {"home", 50, "xxx", kHome[0], line_at(5, 3, false) + line_at(2, 0, true)},
      {"page up on the first page", 50, "xxx", up, line_at(5, 3, false) + line_at(2, 0, true)},
      {"page down on the last page", 50, down + down, down, line_at(2, 44, false) + line_at(7, 49, true)},
      {"page down", 50, "x", down, "page"},
      {"page up", 50, down, up, "page"},
      {"end", 50, "", kEnd[0], "page"},
      {"home", 50, down, kHome[0], "page"},
      // At the edges nothing changes, and nothing is written.
      {"home on the first line", 50, "", kHome[0], ""},
      {"page up on the first line", 50, "", up, ""},
      {"end on the last line", 50, kEnd[0], kEnd[0], ""},
      {"page down on the last line", 50, kEnd[0], down, ""},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    const std::string drawn = drawn_for(m.count, m.before, m.key);
    if (m.drawn != "page") {
      EXPECT_EQ(drawn, m.drawn);
      continue;
    }
    // One clear and the page, then its highlighted line over it.
    EXPECT_TRUE(drawn.starts_with("\x1b[2J"));
    // A second clear would mean that the page was drawn twice.
    EXPECT_EQ(drawn.find("\x1b[2J", 1), std::string::npos);
    // The title's reverse video comes before its text, so the search starts at the title. If the
    // first and the last one found from there are the same, exactly one line was highlighted.
    EXPECT_EQ(drawn.find("\x1b[7m", drawn.find("TITLE")), drawn.rfind("\x1b[7m"));
  }
}

TEST(PagedList, PagingKeysLeaveTheListAsDownAndUpDo) {
  // Screen and choice alike after a paging key and after as many Down or Up.
  const std::string down = kPageDown[0], up = kPageUp[0];
  // The presses follow from the page of 22: "xx" and two page downs make 2 + 44 = 46 Downs, while
  // 30 + 22 would pass the end and stops at 49.
  struct Same {
    const char* what;
    std::string keys, presses;
  } sames[] = {
      {"page down", down, times(22, kDown)},
      {"page down twice", "xx" + down + down, times(46, kDown)},
      {"page down onto a short last page", times(30, kDown) + down, times(49, kDown)},
      {"end", kEnd[1], times(49, kDown)},
      {"page up", times(40, kDown) + up, times(40, kDown) + times(22, "e")},
      {"home", times(40, kDown) + kHome[2], times(40, kDown) + times(40, "e")},
  };
  for (const Same& s : sames) {
    SCOPED_TRACE(s.what);
    // Enter records the selected entry through choose and has the page drawn again, so both runs
    // end with a full drawing from their own cursor.
    ListRun by_key = run(50, 23, s.keys + "\r");
    ListRun by_presses = run(50, 23, s.presses + "\r");
    EXPECT_EQ(render(by_key.output).rows, render(by_presses.output).rows);
    EXPECT_EQ(render(by_key.output).highlighted, render(by_presses.output).highlighted);
    EXPECT_EQ(by_key.chosen, by_presses.chosen);
  }
}

TEST(PagedList, APageReadsOnlyTheEntriesItShows) {
  // End on a list of a million entries: the first page, then the last one.
  const uint64_t count = 1000000;
  ListRun r = run(count, 23, kEnd[0] + "\r");
  EXPECT_EQ(r.chosen, static_cast<int64_t>(count - 1));
  // Integer division rounds down to the page's first entry: 999,999 / 22 = 45,454, times 22 is
  // 999,988. The last page thus holds 12 entries and its highlight is in row 13.
  const uint64_t last_page = (count - 1) / 22 * 22;
  for (uint64_t i : r.asked) EXPECT_TRUE(i < 22 || i >= last_page) << i;
  // Each drawing asks for its page's entries and once more for the highlighted one: 23 for the
  // first page, 13 for the last and 13 again after Enter, 49 in all.
  EXPECT_LT(r.asked.size(), 50u);
  expect_page(render(r.output), last_page, count - 1, 23);
  EXPECT_EQ(render(r.output).highlighted, static_cast<int>(2 + (count - 1) % 22));
}

TEST(PagedList, APageEndsWhereALineCannotBeRead) {
  ConsoleForTest console("C", ConsoleForTest::On::pipes);
  PagedList list;
  list.count = 50;
  list.title = "TITLE";
  list.line = [](uint64_t i) -> std::optional<std::string> {
    // Entries 6 on could be read, but the page must stop at the gap and show only entries 0 to 4,
    // in rows 2 to 6.
    if (i == 5) return std::nullopt;
    return rec(i);
  };
  list.choose = [](uint64_t) {};
  ListCursor cursor;
  console.send("q");
  run_paged_list(list, cursor);
  expect_page(render(console.output()), 0, 4, 23);
}

TEST(PagedList, ChoosingComesBackToTheSamePageAndLine) {
  // Entry 25 is on the page from 22 on, in row 2 + 3 = 5; the drawing after choose must start from
  // that same cursor.
  ListRun r = run(50, 23, std::string(25, 'x') + "\r");
  EXPECT_EQ(r.chosen, 25);
  Screen s = render(r.output);
  expect_page(s, 22, 43, 23);
  EXPECT_EQ(s.highlighted, 5);
  // The "5" key chooses as Enter does, here after two Downs.
  EXPECT_EQ(run(50, 23, "xx5").chosen, 2);
  // The choice follows the entry and not the row: a page down to 22 and one Down give 23.
  EXPECT_EQ(run(50, 23, kPageDown[0] + "x\r").chosen, 23);
}

}  // namespace
