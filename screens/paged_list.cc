#include "screens/paged_list.h"

#include <vector>

#include "platform/console.h"
#include "platform/file.h"
#include "terminal/terminal.h"

namespace {

uint32_t rows_per_page() { return static_cast<uint32_t>(last_row() - 1); }

int64_t position(const PagedList& list, uint32_t index) {
  return list.base + static_cast<int64_t>(index) * static_cast<int64_t>(list.record_size);
}

// The cursor's record read whole into the screen's own buffer.
std::vector<unsigned char> read_record(const PagedList& list, uint32_t index) {
  std::vector<unsigned char> record(list.record_size);
  list.records->seek(position(list, index));
  list.records->read(record.data(), record.size());
  return record;
}

// The page and row of the highlighted record are worked out anew for the rows in
// use, so that the same record stays highlighted in a window of another height.
// With the height unchanged they are the ones the cursor already has.
void redraw(const PagedList& list, ListCursor& cursor) {
  uint32_t rows = rows_per_page();
  cursor.page = static_cast<uint16_t>(cursor.selected / rows);
  cursor.row = static_cast<uint16_t>(2 + cursor.selected % rows);
  draw_page(list, cursor);
  draw_line(list, cursor.row, cursor.selected, true);
}

}  // namespace

void draw_line(const PagedList& list, int row, uint32_t index, bool highlighted) {
  std::vector<unsigned char> record = read_record(list, index);
  move_cursor(row, 1);
  if (highlighted) {
    reverse_video();
  } else {
    reset_attributes();
  }
  console_write_text(list.line(record.data()));
  if (highlighted) reset_attributes();
}

void draw_page(const PagedList& list, const ListCursor& cursor) {
  clear_screen();
  move_cursor(1, 1);
  reverse_video();
  console_write_text(list.title);
  reset_attributes();
  const int last = last_row();
  uint32_t first = cursor.page * static_cast<uint32_t>(last - 1);
  list.records->seek(position(list, first));
  std::vector<unsigned char> record(list.record_size);
  for (int row = 2; row <= last; ++row) {
    uint32_t index = first + static_cast<uint32_t>(row - 2);
    if (index == list.end) break;
    if (list.records->read(record.data(), record.size()) != record.size()) break;
    move_cursor(row, 1);
    console_write_text(list.line(record.data()));
  }
}

// A page turn is a redraw with the next or the previous record highlighted: the
// page it falls on, on its first or its last row.
void cursor_down(const PagedList& list, ListCursor& cursor) {
  if (cursor.selected == list.last_index) return;
  if (cursor.row >= last_row()) {
    ++cursor.selected;
    redraw(list, cursor);
    return;
  }
  draw_line(list, cursor.row, cursor.selected, false);
  ++cursor.row;
  ++cursor.selected;
  draw_line(list, cursor.row, cursor.selected, true);
}

void cursor_up(const PagedList& list, ListCursor& cursor) {
  if (cursor.row == 2 && cursor.page != 0) {
    --cursor.selected;
    redraw(list, cursor);
    return;
  }
  if (cursor.row == 2) return;
  draw_line(list, cursor.row, cursor.selected, false);
  --cursor.row;
  --cursor.selected;
  draw_line(list, cursor.row, cursor.selected, true);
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
      case kEnter:
      case '5':
        list.choose(read_record(list, cursor.selected).data());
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
