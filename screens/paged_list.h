// The paged list that both list screens run: one line an entry from row 2 to the
// last row in use (last_row), a highlighted line the keys move, pages turned when
// the highlight crosses the top or the bottom row or a paging key is pressed. A
// list screen gives its length, its title, each entry's line and what choosing
// an entry does, all by index: where its records lie is its own business, and a
// page reads only the entries it shows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct ListCursor {
  uint16_t row = 2;       // screen row of the highlighted line, 2 to last_row()
  uint64_t selected = 0;  // index of the highlighted entry within the list
  uint64_t page = 0;      // index of the page on the screen
};

struct PagedList {
  uint64_t count = 1;  // entries in the list, at least 1
  std::string title;   // row 1, in reverse video
  // The line of entry `index`, or nothing when its record cannot be read: a page
  // ends there.
  std::function<std::optional<std::string>(uint64_t index)> line;
  std::function<void(uint64_t index)> choose;
  // The menu's: ESC and "q" end the program, also in a window too narrow for
  // any screen.
  bool leaving_ends_program = false;
};

void draw_line(const PagedList& list, int row, uint64_t index, bool highlighted);
void draw_page(const PagedList& list, const ListCursor& cursor);
// The highlight on entry `index` (within the list), as that many Down or Up
// presses would leave it, with one drawing: on the same page the two lines
// concerned are written again, on another page that page is drawn.
void cursor_to(const PagedList& list, ListCursor& cursor, uint64_t index);
void cursor_down(const PagedList& list, ListCursor& cursor);
void cursor_up(const PagedList& list, ListCursor& cursor);

// Resets the cursor, draws the first page and acts on keys until ESC or "q".
void run_paged_list(const PagedList& list, ListCursor& cursor);
