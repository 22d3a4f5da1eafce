// The paged list on its own: a file of small records, keys fed to the console,
// and what it drew rendered by a terminal emulator.
#include "screens/paged_list.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdio>
#include <string>

#include "platform/file.h"
#include "settings/settings.h"
#include "tests/console_testing.h"
#include "tests/scratch_dir.h"

namespace {

constexpr size_t kRecord = 8;

// What the terminal shows after the bytes: each row's text and the highlighted row.
struct Screen {
  std::vector<std::string> rows;  // rows[0] is row 1
  int highlighted = 0;
};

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
      if (c == 0 && r > 0 && cell.attrs.reverse) shown.highlighted = r + 1;
    }
    row.erase(row.find_last_not_of(' ') + 1);
    shown.rows.push_back(row);
  }
  vterm_free(vt);
  return shown;
}

// Runs a list of `count` records ("rec0000"...) with the keys, then "q", and
// gives the screen as it was left.
Screen run(int count, int16_t rows, const std::string& keys, int* chosen = nullptr) {
  ScratchDir dir;
  std::string bytes;
  for (int i = 0; i < count + 3; ++i) {  // records after the list's end belong to no page
    char record[16];
    std::snprintf(record, sizeof record, "rec%04d", i);
    bytes.append(record, kRecord);
  }
  write_bytes("records", bytes);
  File records;
  EXPECT_TRUE(records.open("records", "rb"));
  ConsoleForTest console("C", ConsoleForTest::On::pipes);
  vsize = rows;
  PagedList list;
  list.records = &records;
  list.record_size = kRecord;
  list.last_index = static_cast<uint32_t>(count - 1);
  list.end = static_cast<uint32_t>(count);
  list.title = "TITLE";
  list.line = [](const unsigned char* r) { return std::string(reinterpret_cast<const char*>(r), kRecord - 1); };
  list.choose = [&](const unsigned char* r) {
    if (chosen) *chosen = std::atoi(reinterpret_cast<const char*>(r) + 3);
  };
  ListCursor cursor;
  console.send(keys + "q");
  run_paged_list(list, cursor);
  vsize = 23;
  return render(console.output());
}

std::string rec(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "rec%04d", i);
  return text;
}

// The rows 2 on of a page holding records first..last, the rest blank.
void expect_page(const Screen& s, int first, int last, int16_t rows) {
  EXPECT_EQ(s.rows[0], "TITLE");
  for (int r = 2; r <= rows; ++r) {
    int index = first + r - 2;
    EXPECT_EQ(s.rows[r - 1], index <= last ? rec(index) : "") << "row " << r;
  }
  for (int r = rows + 1; r <= 24; ++r) EXPECT_EQ(s.rows[r - 1], "") << "row " << r;
}

TEST(PagedList, MovesAndPageTurns) {
  struct Case {
    const char* what;
    int count;
    int16_t rows;
    std::string keys;
    int first, last, highlighted;  // the page shown and the highlighted row
  } cases[] = {
      {"start", 50, 23, "", 0, 21, 2},
      {"down within the page", 50, 23, "xxx", 0, 21, 5},
      {"up within the page", 50, 23, "xxxe", 0, 21, 4},
      {"up on the first line does nothing", 50, 23, "e8", 0, 21, 2},
      {"down past the bottom row", 50, 23, std::string(22, 'x'), 22, 43, 2},
      {"up past the top row", 50, 23, std::string(22, 'x') + "e", 0, 21, 23},
      {"a last page shorter than a page", 50, 23, std::string(44, 'x'), 44, 49, 2},
      {"down stops on the last line", 50, 23, std::string(60, 'x'), 44, 49, 7},
      {"a list of one record", 1, 23, "xxee", 0, 0, 2},
      {"a multiple of a page: no empty page", 44, 23, std::string(50, 'x'), 22, 43, 23},
      {"vsize 2: every move turns the page", 5, 2, "xxx", 3, 3, 2},
      {"vsize 2, up", 5, 2, "xxxe", 2, 2, 2},
      {"vsize 2, the end", 5, 2, std::string(9, 'x'), 4, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s = run(c.count, c.rows, c.keys);
    expect_page(s, c.first, c.last, c.rows);
    EXPECT_EQ(s.highlighted, c.highlighted);
  }
}

TEST(PagedList, ChoosingComesBackToTheSamePageAndLine) {
  int chosen = -1;
  Screen s = run(50, 23, std::string(25, 'x') + "\r", &chosen);
  EXPECT_EQ(chosen, 25);
  expect_page(s, 22, 43, 23);
  EXPECT_EQ(s.highlighted, 5);
  chosen = -1;
  s = run(50, 23, "xx5", &chosen);
  EXPECT_EQ(chosen, 2);
}

}  // namespace
