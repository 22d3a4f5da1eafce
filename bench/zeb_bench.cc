// zeb_bench measures zeb on big generated logs and prints one report: how fast
// the log is indexed beside grep and wc, how long the first screen takes, how
// much memory both take at their peak, how long the first screen takes on the
// main log packed and in the other codes beside the packing's or the code's own
// tool alone, and on a twin of long Japanese lines beside grep, how indexing
// scales with the articles and the groups, and how long a page turn takes near
// the start and near the end of a long list and of a long article.
//
//   zeb_bench [--small] [--big] [--runs R] [--reference ZEB] [DATA_DIR]
//
// --reference runs another build of zeb (today's, say) on the main log beside
// this one, in both settings, so that the two compare under the same conditions.
// --big measures two logs beyond the standard layout too, of 4 and 8 GiB, as
// the main log is measured, with the bytes of their index files and End on a
// list of a million articles; --small always measures small ones.
//
// Every figure is a whole process (or a key and the screen it brings) timed from
// outside with the monotonic clock, R times after one uncounted run, and the
// median reported. On the main log grep, wc, index_log and zeb each run in two
// settings side by side: free to use every CPU this benchmark may use, and
// pinned to CPUs 0 and 1 as `taskset -c 0,1` pins them (to the first two it may
// use if those are not both open to it, to the one if there is one), for zeb has
// to be quick on a two-core machine too. The pinning is done in the child before
// exec; the benchmark itself, like the terminal around a reader's zeb, stays
// unpinned. The scaling by articles and by groups and the page turns run on all
// CPUs, the long stretches on two. The logs are made once in DATA_DIR
// (bench-data in the build directory unless given) and kept for the next run.
// --small is the quick run for CI on small logs. The targets are printed beside
// the figures for information only: the exit status says whether the benchmark
// ran, never whether zeb was fast enough.
//
// This file holds what is measured: the logs of a run (make_logs) and the
// measures taken of them (measure_*), into the records of zeb_bench.h, whose
// sizes the plan gives (zeb_bench_plan.cc) and whose figures the report prints
// (zeb_bench_report.cc). How a log is written, a command timed or zeb driven
// on a pseudo-terminal lives in the files those name.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_logs.h"
#include "bench/bench_note.h"
#include "bench/figure.h"
#include "bench/main_log_forms.h"
#include "bench/screen_timings.h"
#include "bench/take_turns.h"
#include "bench/timed_command.h"
#include "bench/written_logs.h"
#include "bench/zeb_bench.h"
#include "bench/zeb_bench_plan.h"
#include "bench/zeb_bench_report.h"
#include "bench/zeb_screen.h"

namespace {

namespace fs = std::filesystem;

// The programs under test, placed by the build.
constexpr const char* kIndexLog = ZEB_BENCH_INDEX_LOG;
constexpr const char* kZeb = ZEB_BENCH_ZEB;

// What index_log leaves in its current directory, as zeb's index.
constexpr const char* kIndexFiles[] = {"zeb_temp.idx", "ng_list.idx"};

// ---- The logs, made once -----------------------------------------------------

BenchLogs make_logs(const Bench& bench) {
  const Plan& plan = bench.plan;
  const fs::path& data = bench.data;
  BenchLogs logs;
  logs.main = make_log(data, plan.main);
  for (uint64_t k : kArticleScales)
    logs.by_articles.push_back(make_log(data, like_main(plan, plan.scale_articles * k, plan.main.groups)));
  for (uint64_t groups : plan.scale_groups)
    logs.by_groups.push_back(make_log(data, {plan.main.articles, groups, plan.main.bytes}));
  logs.list = make_log(data, like_main(plan, plan.list_articles, 1));
  logs.long_article = make_article_log(data, plan.article_lines);
  LogShape long_shape = plan.main;
  long_shape.long_lines = true;
  logs.long_lines = make_log(data, long_shape);
  for (const Form& form : forms()) logs.forms.push_back(make_form(logs.main, form.suffix, form.make));
  for (Stretch stretch : kStretches)
    for (uint64_t k : kStretchScales) logs.stretches.push_back(make_stretch_log(data, stretch, plan.stretch_bytes * k));
  for (const LogShape& shape : plan.big) logs.big.push_back(make_log(data, shape));

  for (const fs::path& log : {logs.main, logs.list, logs.long_article, logs.long_lines}) warm(log);
  for (const std::vector<fs::path>* some :
       {&logs.forms, &logs.by_articles, &logs.by_groups, &logs.stretches, &logs.big})
    for (const fs::path& log : *some) warm(log);
  return logs;
}

// ---- The measures --------------------------------------------------------------

// The index files are deleted after each run, outside its time.
Run index_once(const Bench& bench, const fs::path& log, const Setting& setting) {
  Run run = time_command({kIndexLog, log.string()}, bench.work, bench.out, setting);
  for (const char* name : kIndexFiles) fs::remove(bench.work / name);
  return run;
}

Figure index_alone(const Bench& bench, const fs::path& log, const Setting& setting) {
  return take_turns(bench.runs, {[&] { return index_once(bench, log, setting); }}, summarise)[0];
}

// The bytes of the index files index_log leaves for `log`; not timed.
uint64_t index_bytes(const Bench& bench, const fs::path& log) {
  time_command({kIndexLog, log.string()}, bench.work, bench.out, bench.settings.all);
  uint64_t bytes = 0;
  for (const char* name : kIndexFiles) {
    bytes += fs::file_size(bench.work / name);
    fs::remove(bench.work / name);
  }
  return bytes;
}

Run grep_separators(const Bench& bench, const fs::path& log, const Setting& setting) {
  return time_command({"grep", "-c", "^=== <", log.string()}, bench.work, bench.out, setting);
}

// Each form must give the main log's index files, or its figures are of
// nothing: checked once, before the clock runs.
void check_forms(const Bench& bench, const BenchLogs& logs) {
  auto index_files = [&](const fs::path& log) {
    time_command({kIndexLog, log.string()}, bench.work, bench.out, bench.settings.all);
    std::string files;
    for (const char* name : kIndexFiles) files += read_file(bench.work / name);
    return files;
  };
  std::string main_index = index_files(logs.main);
  for (const fs::path& form : logs.forms)
    if (index_files(form) != main_index) die("%s gives other index files than the main log", form.filename().c_str());
  for (const char* name : kIndexFiles) fs::remove(bench.work / name);
}

// The main log's commands in both settings, and beside them, in the same turns,
// setting by setting: the reference build on the main log, each form's tool
// alone and zeb on the form, and the long-lines twin.
void measure_main_log(const Bench& bench, const BenchLogs& logs, BenchFigures& figures) {
  const std::array<const Setting*, 2> both = bench.settings.both();
  note("measuring the main log, %d runs each on %s and on %s", bench.runs, both[0]->name.c_str(),
       both[1]->name.c_str());
  Measures measures;
  for (int s = 0; s < 2; ++s) {
    const Setting* on = both[s];
    Figure* command = figures.on[s].command;
    add_measure(measures, command[kIndex], [&, on] { return index_once(bench, logs.main, *on); });
    add_measure(measures, command[kGrep], [&, on] { return grep_separators(bench, logs.main, *on); });
    add_measure(measures, command[kWc],
                [&, on] { return time_command({"wc", "-l", logs.main.string()}, bench.work, bench.out, *on); });
    add_measure(measures, command[kMenu], [&, on] { return first_screen(logs.main, bench.work, *on, kZeb); });
  }
  for (int s = 0; s < 2; ++s) {
    const Setting* on = both[s];
    MainLogFigures& into = figures.on[s];
    if (!bench.options.reference.empty()) {
      add_measure(measures, into.reference, [&, on] {
        return first_screen(logs.main, bench.work, *on, bench.options.reference.c_str());
      });
    }
    into.tool.resize(forms().size());
    into.zeb.resize(forms().size());
    for (size_t f = 0; f < forms().size(); ++f) {
      std::vector<std::string> back = forms()[f].back;
      back.push_back(logs.forms[f].string());
      add_measure(measures, into.tool[f], [&, on, back] { return time_command(back, bench.work, "/dev/null", *on); });
      add_measure(measures, into.zeb[f], [&, on, f] { return first_screen(logs.forms[f], bench.work, *on, kZeb); });
    }
    add_measure(measures, into.long_grep, [&, on] { return grep_separators(bench, logs.long_lines, *on); });
    add_measure(measures, into.long_index, [&, on] { return index_once(bench, logs.long_lines, *on); });
    add_measure(measures, into.long_menu, [&, on] { return first_screen(logs.long_lines, bench.work, *on, kZeb); });
  }
  check_forms(bench, logs);
  take_measures(measures, bench.runs);
}

// The big logs' commands in both settings, all taking turns; then End on the
// list of the biggest log's big group, in a session in each setting at once.
void measure_big_logs(const Bench& bench, const BenchLogs& logs, BenchFigures& figures) {
  if (logs.big.empty()) return;
  const std::array<const Setting*, 2> both = bench.settings.both();
  note("measuring the logs beyond the standard layout, %d runs each", bench.runs);
  for (const fs::path& log : logs.big) figures.big_index_bytes.push_back(index_bytes(bench, log));
  Measures measures;
  for (int s = 0; s < 2; ++s) {
    const Setting* on = both[s];
    BigLogFigures& into = figures.big_on[s];
    into.index.resize(logs.big.size());
    into.grep.resize(logs.big.size());
    into.menu.resize(logs.big.size());
    for (size_t b = 0; b < logs.big.size(); ++b) {
      const fs::path& log = logs.big[b];
      add_measure(measures, into.index[b], [&, on] { return index_once(bench, log, *on); });
      add_measure(measures, into.grep[b], [&, on] { return grep_separators(bench, log, *on); });
      add_measure(measures, into.menu[b], [&, on] { return first_screen(log, bench.work, *on, kZeb); });
    }
  }
  take_measures(measures, bench.runs);
  std::vector<KeyPresses> end = end_presses(logs.big.back(), bench.work, both, kZeb, bench.plan.big.back().big_group,
                                            bench.runs);
  for (int s = 0; s < 2; ++s) figures.big_on[s].end = end[s];
  for (const fs::path& log : logs.big) figures.big_cached.push_back(cached_share(log));
}

void measure_scaling(const Bench& bench, const BenchLogs& logs, BenchFigures& figures) {
  note("measuring the scaling");
  const Settings& settings = bench.settings;
  for (const fs::path& log : logs.by_articles) figures.by_articles.push_back(index_alone(bench, log, settings.all));
  for (const fs::path& log : logs.by_groups) figures.by_groups.push_back(index_alone(bench, log, settings.all));
  // On two CPUs, where a cost that grows faster than the log shows in the time.
  for (const fs::path& log : logs.stretches) figures.stretches.push_back(index_alone(bench, log, settings.two));
}

void measure_page_turns(const Bench& bench, const BenchLogs& logs, BenchFigures& figures) {
  note("measuring the page turns");
  const Plan& plan = bench.plan;
  uint64_t runs = static_cast<uint64_t>(bench.runs);
  uint64_t article_rows = plan.article_lines + 4;  // the separator and three header lines on top
  figures.list_turn_count = std::min<uint64_t>(runs, (plan.list_articles - 1) / kPageRows / 2);
  figures.pager_turn_count = std::min<uint64_t>(runs, ((article_rows - 1) / kPageRows - 2) / 2);
  figures.list =
      list_turns(logs.list, bench.work, bench.settings.all, kZeb, plan.list_articles, figures.list_turn_count);
  figures.pager =
      pager_turns(logs.long_article, bench.work, bench.settings.all, kZeb, article_rows, figures.pager_turn_count);
}

// The system's load over the last minute, or a negative number where there is
// none to read.
double load_average() {
  double load[1];
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

}  // namespace

int main(int argc, char** argv) {
  Bench bench;
  bench.options = parse_options(argc, argv);
  bench.plan = bench.options.small ? small_plan() : full_plan(bench.options.big);
  bench.runs = bench.options.runs ? bench.options.runs : bench.plan.runs;
  if (bench.options.small) patience_seconds = 30;
  bench.data = fs::absolute(bench.options.data_dir);
  bench.work = bench.data / "work";
  fs::create_directories(bench.work);
  bench.out = bench.work / "out.txt";
  bench.settings = find_settings();

  BenchLogs logs = make_logs(bench);
  BenchFigures figures;
  figures.load_before = load_average();
  figures.main_index_bytes = index_bytes(bench, logs.main);
  measure_main_log(bench, logs, figures);
  measure_big_logs(bench, logs, figures);
  measure_scaling(bench, logs, figures);
  measure_page_turns(bench, logs, figures);
  figures.load_after = load_average();
  print_report(bench, logs, figures);
  return 0;
}
