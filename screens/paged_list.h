// The paged list that both list screens run: records of a fixed size read from an
// open record file, one per row from row 2 to the last row in use (last_row), a
// highlighted line the keys move, pages turned when the highlight crosses the top
// or the bottom row. A list screen supplies its file, title, line format and what
// choosing a line does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class File;

struct ListCursor {
  uint16_t row = 2;       // screen row of the highlighted line, 2 to last_row()
  uint16_t selected = 0;  // index of the highlighted record within the list
  uint16_t page = 0;      // index of the page on the screen
};

struct PagedList {
  File* records = nullptr;
  size_t record_size = 0;
  int64_t base = 0;          // byte offset of the list's record 0
  uint32_t last_index = 0;   // index of the list's last record
  uint32_t end = UINT32_MAX; // pages also stop at this index (the next list's records)
  std::string title;         // row 1, in reverse video
  std::function<std::string(const unsigned char* record)> line;
  std::function<void(const unsigned char* record)> choose;
  // The menu's: ESC and "q" end the program, also in a window too narrow for
  // any screen.
  bool leaving_ends_program = false;
};

void draw_line(const PagedList& list, int row, uint32_t index, bool highlighted);
void draw_page(const PagedList& list, const ListCursor& cursor);
void cursor_down(const PagedList& list, ListCursor& cursor);
void cursor_up(const PagedList& list, ListCursor& cursor);

// Resets the cursor, draws the first page and acts on keys until ESC or "q".
void run_paged_list(const PagedList& list, ListCursor& cursor);
