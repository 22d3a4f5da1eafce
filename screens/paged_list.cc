#include "screens/paged_list.h"

#include "platform/console.h"
#include "terminal/terminal.h"

namespace {

uint64_t rows_per_page() { return static_cast<uint64_t>(last_row() - 1); }

uint64_t last_index(const PagedList& list) { return list.count == 0 ? 0 : list.count - 1; }

// The page and row of the highlighted entry are worked out anew for the rows in
// use, so that the same entry stays highlighted in a window of another height.
// With the height unchanged they are the ones the cursor already has.
void redraw(const PagedList& list, ListCursor& cursor) {
  const uint64_t rows = rows_per_page();
  cursor.page = cursor.selected / rows;
  cursor.row = static_cast<uint16_t>(2 + cursor.selected % rows);
  draw_page(list, cursor);
  draw_line(list, cursor.row, cursor.selected, true);
}

// A page down keeps the highlight on its row, on the next page; from the last
// page, and onto a last page too short for that row, it goes to the last line.
uint64_t page_down_from(const PagedList& list, uint64_t selected) {
  const uint64_t rows = rows_per_page();
  const uint64_t last = last_index(list);
  return last - selected >= rows ? selected + rows : last;
}

uint64_t page_up_from(uint64_t selected) {
  const uint64_t rows = rows_per_page();
  return selected >= rows ? selected - rows : 0;
}

}  // namespace

void draw_line(const PagedList& list, int row, uint64_t index, bool highlighted) {
  const std::optional<std::string> line = list.line(index);
  move_cursor(row, 1);
  if (highlighted) {
    reverse_video();
  } else {
    reset_attributes();
  }
  if (line) console_write_text(*line);
  if (highlighted) reset_attributes();
}

void draw_page(const PagedList& list, const ListCursor& cursor) {
  clear_screen();
  move_cursor(1, 1);
  reverse_video();
  console_write_text(list.title);
  reset_attributes();
  const int last = last_row();
  const uint64_t first = cursor.page * static_cast<uint64_t>(last - 1);
  for (int row = 2; row <= last; ++row) {
    const uint64_t index = first + static_cast<uint64_t>(row - 2);
    if (index >= list.count) break;
    const std::optional<std::string> line = list.line(index);
    if (!line) break;
    move_cursor(row, 1);
    console_write_text(*line);
  }
}

void cursor_to(const PagedList& list, ListCursor& cursor, uint64_t index) {
  if (index == cursor.selected) return;
  const uint64_t rows = rows_per_page();
  if (index / rows != cursor.page) {
    cursor.selected = index;
    redraw(list, cursor);
    return;
  }
  draw_line(list, cursor.row, cursor.selected, false);
  cursor.row = static_cast<uint16_t>(2 + index % rows);
  cursor.selected = index;
  draw_line(list, cursor.row, cursor.selected, true);
}

void cursor_down(const PagedList& list, ListCursor& cursor) {
  if (cursor.selected < last_index(list)) cursor_to(list, cursor, cursor.selected + 1);
}

void cursor_up(const PagedList& list, ListCursor& cursor) {
  if (cursor.selected > 0) cursor_to(list, cursor, cursor.selected - 1);
}

void run_paged_list(const PagedList& list, ListCursor& cursor) {
  cursor = ListCursor{};
  RedrawScope redraws([&] { redraw(list, cursor); }, false, list.leaving_ends_program ? "\x1bqQ" : "");
  redraws.draw();
  for (;;) {
    switch (read_key()) {
      case 'x':
      case '2':
        cursor_down(list, cursor);
        break;
      case 'e':
      case '8':
        cursor_up(list, cursor);
        break;
      case kKeyPageDown:
        cursor_to(list, cursor, page_down_from(list, cursor.selected));
        break;
      case kKeyPageUp:
        cursor_to(list, cursor, page_up_from(cursor.selected));
        break;
      case kKeyHome:
        cursor_to(list, cursor, 0);
        break;
      case kKeyEnd:
        cursor_to(list, cursor, last_index(list));
        break;
      case kEnter:
      case '5':
        list.choose(cursor.selected);
        redraws.draw();
        break;
      case kEscape:
      case 'q':
        return;
      default:
        break;
    }
  }
}
