/*
 * Turns the command line into Options and supplies the full and small plans that fix log sizes and
 * run counts. The two stay apart here: parse_options sees no plan and leaves runs at 0 unless
 * --runs sets it. like_main scales a plan's main log to another article count.
 */
#include "bench/zeb_bench_plan.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "bench/bench_note.h"

Options parse_options(int argc, char** argv) {
  Options options;
  options.data_dir = ZEB_BENCH_DATA;
  bool dir_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--small") {
      options.small = true;
    } else if (arg == "--big") {
      options.big = true;
    } else if (arg == "--runs" && i + 1 < argc) {
      // atoi gives 0 for text without a leading number, so the check below refuses that as well as
      // 0 and negatives.
      options.runs = std::atoi(argv[++i]);
      if (options.runs < 1) die("--runs wants a number of at least 1");
    } else if (arg == "--reference" && i + 1 < argc) {
      options.reference = std::filesystem::absolute(argv[++i]).string();
    } else if (!arg.empty() && arg[0] != '-' && !dir_given) {
      options.data_dir = argv[i];
      dir_given = true;
    } else {
      die("usage: zeb_bench [--small] [--big] [--runs R] [--reference ZEB] [DATA_DIR]");
    }
  }
  return options;
}

Plan full_plan(bool big) {
  Plan plan{.main = kMainLog,
            .scale_articles = 8191,
            .scale_groups = {1, 100, 1000},
            .list_articles = 10000,
            .article_lines = 30000,
            .stretch_bytes = 16ull << 20,
            .big = {},
            .runs = 7};
  if (big) plan.big = {{2'500'000, 2000, 4ull << 30, false, 1'000'000}, {5'000'000, 2000, 8ull << 30, false, 1'000'000}};
  return plan;
}

Plan small_plan() {
  return {.main = kSmallMainLog,
          .scale_articles = 250,
          .scale_groups = {1, 100, 1000},
          .list_articles = 200,
          .article_lines = 300,
          .stretch_bytes = 1ull << 20,
          // As few bytes as make_log can give their articles: one-line bodies.
          .big = {{70'000, 200, 1ull << 20, false, 20'000}, {140'000, 200, 2ull << 20, false, 20'000}},
          .runs = 1};
}

LogShape like_main(const Plan& plan, uint64_t articles, uint64_t groups) {
  // Multiplying first keeps the rounding below one byte: a main log of 1,000 bytes and 300
  // articles gives 333 for 100 articles, not 300.
  return {articles, std::min(groups, articles), plan.main.bytes * articles / plan.main.articles};
}
