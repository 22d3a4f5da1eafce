// The timings of zeb on a pseudo-terminal: its first screen from its start, page
// turns near the start and near the end of a long list and of a long article,
// and End on a long list, each from the key until the new page's last bytes
// arrive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "bench/child_process.h"
#include "bench/cpu_settings.h"

// zeb's screens on a 24-row terminal with the default vsize of 23: rows 2 to 23
// hold a page, 22 lines or rows.
constexpr uint64_t kPageRows = 22;

// The program `zeb` started on a log until the newsgroup menu stands on the
// screen with its first line highlighted; then "q" ends it.
Run first_screen(const std::filesystem::path& log, const std::filesystem::path& cwd, const Setting& setting,
                 const char* zeb);

struct PageTurns {
  std::vector<double> start, end;  // seconds, one per page turn
  double rss_mib = 0;              // zeb's peak over the whole session
};

// In the list of a log of one group of `count` articles, "x" on the bottom row
// turns the page and highlights the new page's first line. Turns the first
// `turns` pages and the last `turns`; the lines in between go by in bursts,
// untimed.
PageTurns list_turns(const std::filesystem::path& log, const std::filesystem::path& cwd, const Setting& setting,
                     const char* zeb, uint64_t count, uint64_t turns);

struct KeyPresses {
  std::vector<double> seconds;  // one a press
  double rss_mib = 0;           // zeb's peak over the whole session
};

// End on the list of a log's first group, of `count` articles, then Home, for
// `presses` counted presses after one uncounted: a session of zeb in each
// setting, each in a directory of its own under `cwd` (a zeb keeps any other
// out of its directory), all open at once and taking turns press by press.
std::vector<KeyPresses> end_presses(const std::filesystem::path& log, const std::filesystem::path& cwd,
                                    std::span<const Setting* const> settings, const char* zeb, uint64_t count,
                                    int presses);

// In the pager "x" shows the next page. Turns the first `turns` pages of a log's
// one article of `rows` rows and `turns` pages near its end, a few pages before
// the last, for "x" on the last page would go back to the list.
PageTurns pager_turns(const std::filesystem::path& log, const std::filesystem::path& cwd, const Setting& setting,
                      const char* zeb, uint64_t rows, uint64_t turns);
