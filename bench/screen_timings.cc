#include "bench/screen_timings.h"

#include <string>

#include "bench/figure.h"
#include "bench/zeb_screen.h"

namespace fs = std::filesystem;

namespace {

// A list page ends with its highlighted line; a list line is highlighted as
// "ESC[row;1H ESC[7m text ESC[m". A pager page ends with row 23, and every body
// line of the long article ends with '#', which nothing else on its pages holds.
constexpr Mark kTopHighlight{"\x1b[2;1H\x1b[7m", "\x1b[m"};
constexpr Mark kBottomHighlight{"\x1b[23;1H\x1b[7m", "\x1b[m"};
constexpr Mark kPagerBottom{"\x1b[23;1H", "#"};

constexpr const char* kEndKey = "\x1b[F";
constexpr const char* kHomeKey = "\x1b[H";

}  // namespace

Run first_screen(const fs::path& log, const fs::path& cwd, const Setting& setting, const char* zeb) {
  Screen screen;
  double started = screen.start(log, cwd, setting, zeb);
  double shown = screen.wait_for(kTopHighlight);
  Run run = screen.finish("q");
  run.seconds = shown - started;
  return run;
}

PageTurns list_turns(const fs::path& log, const fs::path& cwd, const Setting& setting, const char* zeb,
                     uint64_t count, uint64_t turns) {
  Screen screen;
  screen.start(log, cwd, setting, zeb);
  screen.wait_for(kTopHighlight);  // the menu, its only group highlighted
  screen.press("\r");
  screen.wait_for(kTopHighlight);  // the group's list
  uint64_t selected = 0;
  auto turn_from = [&](uint64_t page) {
    uint64_t bottom = page * kPageRows + kPageRows - 1;
    // The highlight reaches the bottom row once on every page it crosses.
    screen.press(std::string(bottom - selected, 'x'));
    screen.wait_for(kBottomHighlight, page - selected / kPageRows + 1);
    double sent = screen.press_now("x");
    double drawn = screen.wait_for(kTopHighlight);
    selected = bottom + 1;
    return drawn - sent;
  };
  uint64_t last_page = (count - 1) / kPageRows;
  PageTurns result;
  for (uint64_t page = 0; page < turns; ++page) result.start.push_back(turn_from(page));
  for (uint64_t page = last_page - turns; page < last_page; ++page) result.end.push_back(turn_from(page));
  result.rss_mib = mib(screen.finish("qq").max_rss_kib);
  return result;
}

std::vector<KeyPresses> end_presses(const fs::path& log, const fs::path& cwd, std::span<const Setting* const> settings,
                                    const char* zeb, uint64_t count, int presses) {
  std::vector<Screen> screens(settings.size());
  for (size_t s = 0; s < settings.size(); ++s) {
    fs::path dir = cwd / ("end-" + std::to_string(s));
    fs::create_directories(dir);
    screens[s].start(log, dir, *settings[s], zeb);
    screens[s].wait_for(kTopHighlight);  // the menu, the first group highlighted
    screens[s].press("\r");
    screens[s].wait_for(kTopHighlight);  // its list
  }
  const std::string last_row = "\x1b[" + std::to_string(2 + (count - 1) % kPageRows) + ";1H\x1b[7m";
  const Mark last_highlight{last_row, "\x1b[m"};
  std::vector<KeyPresses> result(settings.size());
  for (int press = 0; press <= presses; ++press) {
    for (size_t s = 0; s < settings.size(); ++s) {
      double sent = screens[s].press_now(kEndKey);
      double drawn = screens[s].wait_for(last_highlight);
      if (press > 0) result[s].seconds.push_back(drawn - sent);
      screens[s].press(kHomeKey);
      screens[s].wait_for(kTopHighlight);
    }
  }
  for (size_t s = 0; s < settings.size(); ++s) result[s].rss_mib = mib(screens[s].finish("qq").max_rss_kib);
  return result;
}

PageTurns pager_turns(const fs::path& log, const fs::path& cwd, const Setting& setting, const char* zeb,
                      uint64_t rows, uint64_t turns) {
  constexpr uint64_t kMargin = 2;
  Screen screen;
  screen.start(log, cwd, setting, zeb);
  screen.wait_for(kTopHighlight);  // the menu
  screen.press("\r");
  screen.wait_for(kTopHighlight);  // the list of the one article
  screen.press("\r");
  screen.wait_for(kPagerBottom);   // the article's first page
  uint64_t page = 0;
  auto turn = [&] {
    double sent = screen.press_now("x");
    double drawn = screen.wait_for(kPagerBottom);
    ++page;
    return drawn - sent;
  };
  PageTurns result;
  for (uint64_t i = 0; i < turns; ++i) result.start.push_back(turn());
  uint64_t last_page = (rows - 1) / kPageRows;
  uint64_t from = last_page - kMargin - turns;
  if (from > page) {
    screen.press(std::string(from - page, 'x'));
    screen.wait_for(kPagerBottom, from - page);
    page = from;
  }
  for (uint64_t i = 0; i < turns; ++i) result.end.push_back(turn());
  // ESC alone, or it would be read as Alt with the next key; then the list and
  // the menu are left with "q".
  screen.press("\x1b");
  screen.wait_for(kTopHighlight);
  result.rss_mib = mib(screen.finish("qq").max_rss_kib);
  return result;
}
