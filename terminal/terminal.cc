#include "terminal/terminal.h"

#include <cstdio>

#include "platform/console.h"
#include "settings/settings.h"

namespace {

// Every screen is laid out for this many columns.
constexpr int kScreenColumns = 80;
// "画面の幅を80桁以上にしてください"
constexpr std::string_view kNarrowNotice =
    "\x89\xE6\x96\xCA\x82\xCC\x95\x9D\x82\xF0" "80" "\x8C\x85\x88\xC8\x8F\xE3\x82\xC9\x82\xB5\x82\xC4\x82\xAD"
    "\x82\xBE\x82\xB3\x82\xA2";
// "キーを読む端末がありません。端末から起動してください。\n"
constexpr std::string_view kNoTerminal =
    "\x83L\x81[\x82\xF0\x93\xC7\x82\xDE\x92[\x96\x96\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
    "B\x92[\x96\x96\x82\xA9\x82\xE7\x8BN\x93\xAE\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\n";

}  // namespace

void clear_screen() { console_write(kClearScreen); }

void move_cursor(int row, int column) {
  char sequence[32];
  int n = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, column);
  console_write(std::string_view(sequence, static_cast<size_t>(n)));
}

void reverse_video() { console_write("\x1b[7m"); }
void red_text() { console_write("\x1b[31m"); }
void yellow_text() { console_write("\x1b[33m"); }
void reset_attributes() { console_write("\x1b[m"); }

Key read_key() {
  Key key = console_read_key();
  if (key >= 'A' && key <= 'Z') key += 0x20;
  return key;
}

void start_screens() {
  if (!console_has_terminal()) throw EndRequest{1, kNoTerminal};
  console_need_columns(kScreenColumns, kNarrowNotice);
  const Ambiguous ambiguous = settings.ambiguous;
  console_set_ambiguous_wide(ambiguous == Ambiguous::wide ||
                             (ambiguous == Ambiguous::automatic && console_probe_ambiguous_wide()));
}

int last_row() {
  int rows = console_rows();
  int last = vsize;
  if (rows >= 1 && last > rows) last = rows;
  return last < 2 ? 2 : last;
}

std::string fixed_width(std::string_view text, size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}
