// One run of zeb_bench: where it works and on which CPUs, the logs it measures
// and the figures it takes of them. zeb_bench.cc makes the logs and takes the
// figures, zeb_bench_report.cc prints them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "bench/cpu_settings.h"
#include "bench/figure.h"
#include "bench/screen_timings.h"
#include "bench/zeb_bench_plan.h"

struct Bench {
  Options options;
  Plan plan;
  int runs = 0;
  std::filesystem::path data;
  std::filesystem::path work;  // the runs' current directory, for their index files
  std::filesystem::path out;   // the commands' output
  Settings settings;
};

// Made before anything is measured; each list in the order of the plan's.
struct BenchLogs {
  std::filesystem::path main;
  std::vector<std::filesystem::path> forms;  // in the order of forms()
  std::filesystem::path long_lines;          // the main log's twin
  std::vector<std::filesystem::path> by_articles;
  std::vector<std::filesystem::path> by_groups;
  std::vector<std::filesystem::path> stretches;  // each stretch at each scale
  std::filesystem::path list;
  std::filesystem::path long_article;
  std::vector<std::filesystem::path> big;  // beyond the standard layout
};

// The commands on the main log, each in both settings.
enum Command { kIndex, kGrep, kWc, kMenu, kCommands };

// What the big logs' turns give in one setting, each list in the order of the
// plan's big logs, and End on the list of the last one's big group.
struct BigLogFigures {
  std::vector<Figure> index, grep, menu;
  KeyPresses end;
};

// What the main log's turns give in one setting.
struct MainLogFigures {
  Figure command[kCommands];
  Figure reference;               // with --reference
  std::vector<Figure> tool, zeb;  // each form's tool alone, and zeb on the form
  Figure long_grep, long_index, long_menu;
};

struct BenchFigures {
  double load_before = -1, load_after = -1;  // the load average around the measures
  MainLogFigures on[2];                      // on all CPUs, and on two
  std::vector<Figure> by_articles, by_groups, stretches;  // index_log, as the logs
  uint64_t list_turn_count = 0, pager_turn_count = 0;
  PageTurns list, pager;
  // The index files as index_log leaves them, in bytes: of the main log, and of
  // each big log.
  uint64_t main_index_bytes = 0;
  std::vector<uint64_t> big_index_bytes;
  BigLogFigures big_on[2];           // on all CPUs, and on two
  std::vector<double> big_cached;    // each big log's share in the page cache after its measures
};
