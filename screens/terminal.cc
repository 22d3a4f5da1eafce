#include "screens/terminal.h"

#include <cstdio>

#include "platform/console.h"
#include "settings/settings.h"

// Terminals of today erase without moving the cursor; the screens expect it home.
void clear_screen() { console_write("\x1b[2J\x1b[H"); }

void move_cursor(int row, int column) {
  char sequence[32];
  int n = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, column);
  console_write(std::string_view(sequence, static_cast<size_t>(n)));
}

void reverse_video() { console_write("\x1b[7m"); }
void red_text() { console_write("\x1b[31m"); }
void yellow_text() { console_write("\x1b[33m"); }
void reset_attributes() { console_write("\x1b[m"); }

unsigned char read_key() {
  unsigned char key = console_read_byte();
  // 'Q' (0x51) becomes 'q' (0x71); digits, Enter and ESC pass unchanged.
  if (key >= 'A' && key <= 'Z') key = static_cast<unsigned char>(key + 0x20);
  return key;
}

namespace {

// "キーを読む端末がありません。端末から起動してください。\n"
constexpr std::string_view kNoTerminal =
    "\x83L\x81[\x82\xF0\x93\xC7\x82\xDE\x92[\x96\x96\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
    "B\x92[\x96\x96\x82\xA9\x82\xE7\x8BN\x93\xAE\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\n";

}  // namespace

void start_screens() {
  if (!console_has_terminal()) throw EndRequest{1, kNoTerminal};
  console_start();
  int rows = console_rows();
  if (rows >= 2 && vsize > rows) vsize = static_cast<int16_t>(rows);
  if (vsize < 2) vsize = 2;
}

std::string fixed_width(std::string_view text, size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}
