// The redraw stack: the screens that draw themselves again after a resize or a
// return from suspension (RedrawScope), and the notice that stands in their
// place in a window too narrow or too low, with the keys it holds back.
#include "platform/redraw.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/console.h"
#include "platform/console_state.h"

namespace {

struct RedrawLayer {
  const RedrawScope* owner;
  std::function<void()> draw;
  bool overlay;
  std::string ending_keys;
  int rows;
  std::string low_notice;
};

// The narrowest window the screens are drawn in, 0 for any, and what a narrower
// one shows in their place.
int redraw_min_columns = 0;
std::string redraw_narrow_notice;
// A notice stands in the screens' place, and which.
bool redraw_notice_shown = false;
std::string redraw_shown_notice;
// Keys that came while the notice was shown, for the screen once it is back.
std::vector<Key> redraw_held;

std::vector<RedrawLayer>& redraw_layers() {
  static std::vector<RedrawLayer> layers;
  return layers;
}

// ---- The screens drawn again ----------------------------------------------

// The first of the layers drawn again: the innermost screen that is not an
// overlay, and the overlays opened after it.
size_t redraw_drawn_from() {
  const std::vector<RedrawLayer>& layers = redraw_layers();
  size_t base = layers.size();
  while (base > 0 && layers[base - 1].overlay) --base;
  return base > 0 ? base - 1 : 0;
}

void redraw_screens() {
  const std::vector<RedrawLayer>& layers = redraw_layers();
  // Copied, so that a drawing that opens or closes a scope cannot pull the list
  // from under the loop.
  std::vector<std::function<void()>> draws;
  for (size_t i = redraw_drawn_from(); i < layers.size(); ++i) draws.push_back(layers[i].draw);
  for (const auto& draw : draws) draw();
}

// ---- The notice of a window too small -------------------------------------

// What stands in the place of the screens drawn, or null where the window is big
// enough for them: the notice of a window too narrow first, then that of the
// first screen the window is too low for. A size the terminal does not say is
// taken to fit.
const std::string* redraw_notice_due() {
  const winsize size = console_size();
  if (redraw_min_columns > 0 && size.ws_col > 0 && size.ws_col < redraw_min_columns) {
    return &redraw_narrow_notice;
  }
  const std::vector<RedrawLayer>& layers = redraw_layers();
  for (size_t i = redraw_drawn_from(); size.ws_row > 0 && i < layers.size(); ++i) {
    if (size.ws_row < layers[i].rows) return &layers[i].low_notice;
  }
  return nullptr;
}

// The notice from the top left, cut into rows that fit the window, never inside
// a double-byte character.
void redraw_show_notice(const std::string& notice) {
  const size_t columns = static_cast<size_t>(console_columns());
  const int rows = console_rows();
  std::string shown(kClearScreen);
  std::string_view rest = notice;
  for (int row = 1; !rest.empty() && (rows == 0 || row <= rows); ++row) {
    size_t fits = 0;
    while (fits < rest.size()) {
      bool pair = charset_is_lead(static_cast<unsigned char>(rest[fits])) && fits + 1 < rest.size();
      if (fits + (pair ? 2 : 1) > columns) break;
      fits += pair ? 2 : 1;
    }
    if (fits == 0) break;
    if (row > 1) shown += "\x1b[" + std::to_string(row) + ";1H";
    shown += rest.substr(0, fits);
    rest.remove_prefix(fits);
  }
  console_put(shown, true);
  redraw_notice_shown = true;
  redraw_shown_notice = notice;
}

}  // namespace

// ---- For the signals and the key input ------------------------------------

bool redraw_has_screen() { return !redraw_layers().empty(); }

void redraw_all() {
  if (redraw_layers().empty()) return;
  if (const std::string* notice = redraw_notice_due()) {
    redraw_show_notice(*notice);
    return;
  }
  redraw_notice_shown = false;
  redraw_screens();
}

void redraw_follow_size() {
  if (console_paused || redraw_layers().empty()) return;
  const std::string* due = redraw_notice_due();
  if (due ? !redraw_notice_shown || *due != redraw_shown_notice : redraw_notice_shown) redraw_all();
}

bool redraw_key_acts(Key key) {
  if (!redraw_notice_shown || redraw_layers().empty()) return true;
  const std::string& ending = redraw_layers().back().ending_keys;
  return key <= 0xFF && ending.find(static_cast<char>(key)) != std::string::npos;
}

void redraw_hold(Key key) {
  if (redraw_held.size() < kKeptMax) redraw_held.push_back(key);
}

Key redraw_take_held() {
  if (redraw_notice_shown || redraw_held.empty()) return -1;
  Key key = redraw_held.front();
  redraw_held.erase(redraw_held.begin());
  return key;
}

void redraw_reset() {
  redraw_min_columns = 0;
  redraw_narrow_notice.clear();
  redraw_notice_shown = false;
  redraw_shown_notice.clear();
  redraw_held.clear();
}

// ---- The interface --------------------------------------------------------

void console_need_columns(int columns, std::string_view notice) {
  redraw_min_columns = columns;
  redraw_narrow_notice = notice;
}

RedrawScope::RedrawScope(std::function<void()> draw, bool overlay, std::string_view ending_keys, RowsNeeded rows) {
  redraw_layers().push_back(
      {this, std::move(draw), overlay, std::string(ending_keys), rows.rows, std::string(rows.notice)});
  console_holding = true;
}

void RedrawScope::draw() const {
  if (redraw_notice_shown || redraw_notice_due()) {
    // The notice, or, when it goes, every screen under this one too.
    redraw_all();
    return;
  }
  for (const RedrawLayer& layer : redraw_layers()) {
    if (layer.owner != this) continue;
    std::function<void()> draw = layer.draw;  // a drawing may open or close a scope
    draw();
    return;
  }
}

RedrawScope::~RedrawScope() {
  std::vector<RedrawLayer>& layers = redraw_layers();
  for (size_t i = layers.size(); i > 0; --i) {
    if (layers[i - 1].owner == this) {
      layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(i - 1));
      break;
    }
  }
  // What the last screen held goes out with whatever is written next, or at the end.
  console_holding = !layers.empty();
}
