// What a run of zeb_bench measures: the options it was given, and its plan,
// the sizes of its logs and the number of its runs, full or small.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_logs.h"
#include "bench/written_logs.h"

struct Options {
  std::string data_dir;
  bool small = false;
  bool big = false;       // the logs beyond the standard layout too
  int runs = 0;           // 0: the plan's
  std::string reference;  // another zeb to run beside this one
};

// zeb_bench [--small] [--big] [--runs R] [--reference ZEB] [DATA_DIR]
Options parse_options(int argc, char** argv);

struct Plan {
  LogShape main;
  uint64_t scale_articles;             // the 1x log of the scaling by articles
  std::vector<uint64_t> scale_groups;  // the logs of the main size with these groups
  uint64_t list_articles;              // the one group of the list log
  uint64_t article_lines;              // the body of the long article
  uint64_t stretch_bytes;              // the 1x of the logs of one long stretch
  // Logs beyond the standard layout, the second twice the first, each with one
  // big group; none unless asked for, as the full ones take 12 GiB.
  std::vector<LogShape> big;
  int runs;
};

// The 8x log of the scaling by articles is about the main log.
constexpr uint64_t kArticleScales[] = {1, 2, 4, 8};
constexpr Stretch kStretches[] = {Stretch::header_block, Stretch::body_line};
constexpr uint64_t kStretchScales[] = {1, 4};

Plan full_plan(bool big);
// Its logs beyond the standard layout are small, and always measured.
Plan small_plan();

// The scaling logs and the list log keep the main log's bytes per article, so
// that only the article count changes.
LogShape like_main(const Plan& plan, uint64_t articles, uint64_t groups);
