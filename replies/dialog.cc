#include "replies/dialog.h"

#include "platform/console.h"
#include "terminal/terminal.h"

namespace {

constexpr int kTop = 8;
constexpr int kLeft = 18;
constexpr int kQuestionRow = 9;
constexpr int kChoiceRow = 10;
constexpr size_t kInside = 37;
// Down to the frame's foot, where the line end after the marker leaves the cursor.
constexpr int kRowsNeeded = kTop + 3;
// "画面の高さを11行以上にしてください": 11 being kRowsNeeded
constexpr std::string_view kWindowTooLow =
    "\x89\xE6\x96\xCA\x82\xCC\x8D\x82\x82\xB3\x82\xF0" "11" "\x8Ds\x88\xC8\x8F\xE3\x82\xC9\x82\xB5\x82\xC4"
    "\x82\xAD\x82\xBE\x82\xB3\x82\xA2";
// The rows the notice names, typed into it by hand after its first six
// characters (12 bytes), are the rows the dialog needs.
static_assert((kWindowTooLow[12] - '0') * 10 + (kWindowTooLow[13] - '0') == kRowsNeeded);

constexpr std::string_view kFrame[] = {
    "+-------------------------------------+",
    "|                                     |",
    "|                                     |",
    "+-------------------------------------+",
};
constexpr std::string_view kChoiceLine = "              YES   NO  QUIT         ";
static_assert(kChoiceLine.size() == kInside);
static_assert(kFrame[0].size() == kInside + 2);

struct Marker {
  std::string_view text;
  int column;
};
// Each bracketed word stands on its own word in the choice line.
constexpr Marker kMarkers[] = {{"[YES]", 32}, {"[NO]", 38}, {"[QUIT]", 42}};

void draw_frame(std::string_view question) {
  red_text();
  int row = kTop;
  for (std::string_view line : kFrame) {
    move_cursor(row++, kLeft);
    console_write(line);
  }
  reset_attributes();
  move_cursor(kQuestionRow, kLeft + 1);
  console_write_text(fixed_width(question, kInside));
}

// Writing the whole choice line first wipes out the brackets of the marker before.
// The line end stays off the window's last row, where it would scroll the page:
// a window that low, just made so, gets the notice at the next key wait.
void draw_choices(int16_t marked) {
  move_cursor(kChoiceRow, kLeft + 1);
  console_write(kChoiceLine);
  yellow_text();
  move_cursor(kChoiceRow, kMarkers[marked].column);
  console_write(kMarkers[marked].text);
  const int rows = console_rows();
  if (rows == 0 || rows > kChoiceRow) console_write("\n");
  reset_attributes();
}

}  // namespace

int16_t confirm(std::string_view question) {
  int16_t marked = kYes;
  // In a lower window the notice stands in its place, and the keys wait.
  RedrawScope redraws(
      [&] {
        draw_frame(question);
        draw_choices(marked);
      },
      true, {}, {kRowsNeeded, kWindowTooLow});
  redraws.draw();
  for (;;) {
    switch (read_key()) {
      case 'q':
      case kEscape:
        return kQuit;
      case 'n':
        return kNo;
      case 'y':
        return kYes;
      case '5':
      case kEnter:
        return marked;
      case '6':
        marked = marked == kQuit ? kYes : static_cast<int16_t>(marked + 1);
        break;
      case '4':
        marked = marked == kYes ? kQuit : static_cast<int16_t>(marked - 1);
        break;
      default:
        break;
    }
    draw_choices(marked);
  }
}
