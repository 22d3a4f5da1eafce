/*
 * Prints finished measurements as a series of text tables; it works out medians, ratios and
 * averages from them and reads the logs' sizes from disk. print_report calls one function per
 * section, and each reads the shared structures without changing them. Their arrays run in
 * parallel: index 0 is the setting with all CPUs and 1 the pinned one, as in settings.both(),
 * while the figures of a log sit at that log's index in its group of logs. The logs must still be
 * on disk, since fs::file_size throws for a missing one.
 */
#include "bench/zeb_bench_report.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

#include "bench/bench_logs.h"
#include "bench/main_log_forms.h"
#include "bench/report_text.h"
#include "bench/seconds.h"

namespace fs = std::filesystem;

namespace {

double ms(double seconds) { return seconds * 1000.0; }

// Indexed by kIndex, kGrep and kMenu as well as by the loop in print_main_log, so the order of
// these texts has to match those constants.
const char* const kCommandNames[kCommands] = {"index_log LOG", "grep -c '^=== <' LOG", "wc -l LOG",
                                              "zeb LOG, to the menu"};

// The ratio with the two medians it comes from.
void print_ratio(const char* what, const Figure& over, const Figure& under, double target) {
  // The verdict uses the unrounded ratio, so a line can read 1.50 x against a target of 1.5 and
  // still miss it, at 1.504 say.
  double ratio = over.seconds / under.seconds;
  std::string sum = printed("%.3f s / %.3f s = %.2f x", over.seconds, under.seconds, ratio);
  std::printf("    %-14s %-30s target <= %g x  %s\n", what, sum.c_str(), target, verdict(ratio <= target));
}

// A figure beside its target, in the columns of print_ratio.
void print_against(const char* what, const std::string& figure, const std::string& target, bool met) {
  std::printf("    %-14s %-30s target <= %s  %s\n", what, figure.c_str(), target.c_str(), verdict(met));
}

// The heads of a table of commands in both settings, and a row of it: time,
// CPU time and peak RSS in each.
void print_command_heads(const Bench& bench) {
  // Each setting takes 28 columns, two spaces and then 26 for three 8-wide cells with a space
  // between; with the 22 of the name column a row is 78 wide. print_command_row has to keep the
  // same widths.
  const std::array<const Setting*, 2> both = bench.settings.both();
  print_line(printed("  %-20s  %-26s  %s", "", both[0]->name.c_str(), both[1]->name.c_str()));
  std::printf("  %-20s", "");
  for (int s = 0; s < 2; ++s) std::printf("  %8s %8s %8s", "time", "CPU", "peak RSS");
  std::printf("\n");
}

void print_command_row(const char* name, const Figure& all, const Figure& two) {
  std::printf("  %-20s", name);
  // The switch is at 99.95 and not 100, since one decimal would turn 99.97 into 100.0, five
  // characters in a field of four. Above it 123.4 prints as 123.
  for (const Figure* figure : {&all, &two}) {
    // A peak of 100 MiB or more keeps the column's width without its tenths.
    std::printf("  %6.3f s %6.3f s %4.*f MiB", figure->seconds, figure->cpu_seconds, figure->rss_mib < 99.95 ? 1 : 0,
                figure->rss_mib);
  }
  std::printf("\n");
}

// A log's size for its name in the report: "4.0 GiB", "40 MiB".
std::string size_name(uint64_t bytes) {
  // Takes the size in MiB first and moves to GiB from 1024: 40 << 20 bytes give 40 MiB, 3 << 29
  // bytes give 1.5 GiB.
  double mib = static_cast<double>(bytes) / (1 << 20);
  return mib >= 1024 ? printed("%.1f GiB", mib / 1024) : printed("%.0f MiB", mib);
}

void print_turns(const char* what, const PageTurns& turns) {
  std::printf("  %-32s %9.2f ms %9.2f ms %8.2f MiB\n", what, ms(median(turns.start)), ms(median(turns.end)),
              turns.rss_mib);
}

void print_heading(const Bench& bench, const BenchFigures& figures) {
  std::printf("zeb benchmark%s: medians of %d run%s, LC_ALL=C\n", bench.options.small ? " (small)" : "", bench.runs,
              bench.runs == 1 ? "" : "s");
  std::printf("  logs in %s\n", bench.data.c_str());
  // A negative load average is taken as no reading; unless both are there, the line is left out.
  if (figures.load_before >= 0 && figures.load_after >= 0)
    std::printf("  load average %.2f before the measures, %.2f after them, on %d CPUs\n", figures.load_before,
                figures.load_after, static_cast<int>(std::thread::hardware_concurrency()));
  print_wrapped(std::string(wrote_logs() ? "This run wrote logs first. " : "") +
                    "A first run right after the logs are written, or a run on a busy machine (a load "
                    "average near its number of CPUs, or above), can be slow: run it again when the "
                    "machine is quiet.",
                2);
}

void print_main_log(const Bench& bench, const BenchLogs& logs, const BenchFigures& figures) {
  const Plan& plan = bench.plan;
  // The byte count is that of the file on disk, while articles and groups are those the plan asked
  // for.
  std::printf("\nMain log: %s bytes, %s articles in %s groups\n", grouped(fs::file_size(logs.main)).c_str(),
              grouped(plan.main.articles).c_str(), grouped(plan.main.groups).c_str());
  for (const std::string& text : bench.settings.notes) print_wrapped("(" + text + ")", 2);
  print_command_heads(bench);
  for (int c = 0; c < kCommands; ++c)
    print_command_row(kCommandNames[c], figures.on[0].command[c], figures.on[1].command[c]);
  // Only the pinned setting, index 1, is looked at: the highest CPU use among its commands shows
  // whether one of them escaped the pinning.
  double busiest = 0;
  for (int c = 0; c < kCommands; ++c) busiest = std::max(busiest, figures.on[1].command[c].busiest);
  // A little above the count for the clocks' grain; more means a program widened
  // its own affinity and the two-CPU figures are not what they say.
  const Setting& two = bench.settings.two;
  // For two CPUs the limit is 2 * 1.02 + 0.01 = 2.05, so 2.03 still passes and 2.10 is reported as
  // not held.
  bool held = busiest <= two.count * 1.02 + 0.01;
  print_wrapped(printed("index_log: the scan and the grouping alone. time: wall clock; CPU: user and system "
                        "time, zeb's over its whole session. The busiest pinned run kept %.2f CPUs busy on "
                        "average, of the %d it was pinned to: %s.",
                        busiest, two.count, held ? "the pinning held" : "IT DID NOT HOLD"),
                2);
}

void print_targets(const Bench& bench, const BenchFigures& figures) {
  const std::array<const Setting*, 2> both = bench.settings.both();
  std::printf("\nTargets (for information; they never fail the benchmark)\n");
  for (int s = 0; s < 2; ++s) {
    if (both[s]->pinned)
      std::printf("  %s, as taskset -c %s pins them\n", both[s]->name.c_str(), both[s]->taskset.c_str());
    else
      std::printf("  %s\n", both[s]->name.c_str());
    // grep under the same setting is the yardstick, so both ratios compare programs that had the
    // same CPUs.
    const Figure* command = figures.on[s].command;
    print_ratio("menu / grep", command[kMenu], command[kGrep], 1.5);
    print_ratio("index / grep", command[kIndex], command[kGrep], 1.2);
  }
  // Memory has one target for both settings, so the worse of the two figures is judged.
  double index_rss = std::max(figures.on[0].command[kIndex].rss_mib, figures.on[1].command[kIndex].rss_mib);
  double zeb_rss = std::max(figures.on[0].command[kMenu].rss_mib, figures.on[1].command[kMenu].rss_mib);
  std::printf("  peak RSS, the higher of the two settings\n");
  for (auto [what, rss] : {std::pair{"index_log", index_rss}, std::pair{"zeb", zeb_rss}})
    print_against(what, printed("%.2f MiB", rss), "40 MiB", rss <= 40.0);
  std::printf("  index files, as index_log leaves them\n");
  // Cast before dividing to keep the fraction: 4,101 bytes over 10 articles are 410.10, which
  // misses, where integer division would give 410 and pass.
  double per_article = static_cast<double>(figures.main_index_bytes) / static_cast<double>(bench.plan.main.articles);
  print_against("main log", printed("%.2f bytes an article", per_article), "410", per_article <= 410);
}

// The logs beyond the standard layout: each one's commands in both settings,
// and End on the big group's list of the last, the biggest.
void print_big_logs(const Bench& bench, const BenchLogs& logs, const BenchFigures& figures) {
  // front, back and plan.big[0] below need at least one log; full_plan gives none unless its
  // argument is true.
  if (logs.big.empty()) return;
  const Plan& plan = bench.plan;
  const std::array<const Setting*, 2> both = bench.settings.both();
  std::printf("\n");
  // big_cached holds fractions, so 0.985 prints as 98.5 %. The inner printed results are
  // temporaries that live until the whole call ends, which keeps their c_str pointers valid.
  print_wrapped(printed("Logs beyond the standard layout: %s groups, the first of %s articles, from the page "
                        "cache (after their measures, %s of the first log was there and %s of the last)",
                        grouped(plan.big[0].groups).c_str(), grouped(plan.big[0].big_group).c_str(),
                        printed("%.1f %%", 100 * figures.big_cached.front()).c_str(),
                        printed("%.1f %%", 100 * figures.big_cached.back()).c_str()));
  print_command_heads(bench);
  for (size_t b = 0; b < logs.big.size(); ++b) {
    std::printf("  %s log (%s bytes, %s articles)\n", size_name(fs::file_size(logs.big[b])).c_str(),
                grouped(fs::file_size(logs.big[b])).c_str(), grouped(plan.big[b].articles).c_str());
    const BigLogFigures& all = figures.big_on[0];
    const BigLogFigures& two = figures.big_on[1];
    print_command_row(kCommandNames[kIndex], all.index[b], two.index[b]);
    print_command_row(kCommandNames[kGrep], all.grep[b], two.grep[b]);
    print_command_row(kCommandNames[kMenu], all.menu[b], two.menu[b]);
  }
  const BigLogFigures* on[2] = {&figures.big_on[0], &figures.big_on[1]};
  // The number of presses is taken from the first setting and stands for both medians, so both
  // sessions need the same count.
  print_wrapped(printed("End on the %s log's list of %s articles, from the key to the last page's last bytes, "
                        "medians of %zu press%s (Home between them): %.2f ms on %s, %.2f ms on %s; zeb's peak "
                        "RSS over the session %.1f and %.1f MiB",
                        size_name(fs::file_size(logs.big.back())).c_str(), grouped(plan.big.back().big_group).c_str(),
                        on[0]->end.seconds.size(), on[0]->end.seconds.size() == 1 ? "" : "es",
                        ms(median(on[0]->end.seconds)), both[0]->name.c_str(),
                        ms(median(on[1]->end.seconds)), both[1]->name.c_str(), on[0]->end.rss_mib,
                        on[1]->end.rss_mib),
                2);
}

void print_big_targets(const Bench& bench, const BenchLogs& logs, const BenchFigures& figures) {
  if (logs.big.empty()) return;
  const Plan& plan = bench.plan;
  const std::array<const Setting*, 2> both = bench.settings.both();
  const char* short_names[2] = {"all", "two"};
  std::vector<std::string> log_names;
  for (const fs::path& log : logs.big) log_names.push_back(size_name(fs::file_size(log)));
  // Indexed by setting: with all CPUs zeb may take three quarters of grep's time, with two half as
  // long again as grep.
  const double menu_target[2] = {0.75, 1.5};

  std::printf("\nTargets on the logs beyond the standard layout\n");
  print_wrapped(printed("(all: %s; two: %s, as taskset -c %s pins them)", both[0]->name.c_str(),
                        both[1]->name.c_str(), both[1]->taskset.c_str()),
                2);
  std::printf("  zeb to the menu / grep\n");
  for (int s = 0; s < 2; ++s) {
    for (size_t b = 0; b < logs.big.size(); ++b) {
      std::string what = log_names[b] + ", " + short_names[s];
      print_ratio(what.c_str(), figures.big_on[s].menu[b], figures.big_on[s].grep[b], menu_target[s]);
    }
  }
  std::printf("  the %s log's time / the %s log's\n", log_names.back().c_str(), log_names.front().c_str());
  for (int s = 0; s < 2; ++s) {
    const BigLogFigures& on = figures.big_on[s];
    // The plans make the last log twice the first in articles and bytes, so work in step with size
    // gives 2.0; 2.2 allows a tenth more.
    print_ratio(printed("menu, %s", short_names[s]).c_str(), on.menu.back(), on.menu.front(), 2.2);
    print_ratio(printed("index, %s", short_names[s]).c_str(), on.index.back(), on.index.front(), 2.2);
  }
  std::printf("  peak RSS on the %s log, the higher of the two settings\n", log_names.back().c_str());
  // Applies figure_of to both settings' figures and keeps the larger; being generic, it takes each
  // of the three lambdas below, which have types of their own.
  auto higher = [&](auto figure_of) { return std::max(figure_of(figures.big_on[0]), figure_of(figures.big_on[1])); };
  double index_rss = higher([](const BigLogFigures& on) { return on.index.back().rss_mib; });
  double menu_rss = higher([](const BigLogFigures& on) { return on.menu.back().rss_mib; });
  double list_rss = higher([](const BigLogFigures& on) { return on.end.rss_mib; });
  for (auto [what, rss] : {std::pair{"index_log", index_rss}, std::pair{"zeb, to menu", menu_rss},
                           std::pair{"zeb, list open", list_rss}})
    print_against(what, printed("%.2f MiB", rss), "160 MiB", rss <= 160.0);
  std::printf("  index files, as index_log leaves them\n");
  for (size_t b = 0; b < logs.big.size(); ++b) {
    // big_index_bytes is indexed like plan.big, so each log is divided by its own article count.
    double per_article = static_cast<double>(figures.big_index_bytes[b]) / static_cast<double>(plan.big[b].articles);
    print_against((log_names[b] + " log").c_str(), printed("%.2f bytes an article", per_article), "410",
                  per_article <= 410);
  }
  std::printf("  End on the %s log's list of %s articles\n", log_names.back().c_str(),
              grouped(plan.big.back().big_group).c_str());
  for (int s = 0; s < 2; ++s) {
    // The median is converted before the test, as the limit of 5.0 is in milliseconds while the
    // samples are in seconds.
    double end_ms = ms(median(figures.big_on[s].end.seconds));
    print_against(both[s]->name.c_str(), printed("%.2f ms", end_ms), "5 ms", end_ms <= 5.0);
  }
}

void print_forms(const Bench& bench, const BenchLogs& logs, const BenchFigures& figures) {
  const std::array<const Setting*, 2> both = bench.settings.both();
  std::printf("\n");
  print_wrapped("The main log in other forms: zeb to the menu beside the tool that gives the log back "
                "alone, its output to /dev/null; times in seconds, zeb's peak RSS in MiB");
  // The first two columns take 20 characters and each setting 29, 78 in all; the 27 here is the 29
  // less its two leading spaces.
  print_line(printed("  %-6s %11s  %-27s  %s", "", "", both[0]->name.c_str(), both[1]->name.c_str()));
  std::printf("  %-6s %11s", "form", "bytes");
  for (int s = 0; s < 2; ++s) std::printf("  %6s %6s %7s %5s", "tool", "zeb", "ratio", "peak");
  std::printf("\n");
  // forms(), logs.forms and the tool and zeb figures share the index f, so they have to keep one
  // order.
  for (size_t f = 0; f < forms().size(); ++f) {
    std::printf("  %-6s %11s", forms()[f].name, grouped(fs::file_size(logs.forms[f])).c_str());
    for (int s = 0; s < 2; ++s) {
      const Figure& tool = figures.on[s].tool[f];
      const Figure& zeb = figures.on[s].zeb[f];
      std::printf("  %6.3f %6.3f %5.2f x %5.1f", tool.seconds, zeb.seconds, zeb.seconds / tool.seconds,
                  zeb.rss_mib);
    }
    std::printf("\n");
  }
  double form_rss = 0;
  for (int s = 0; s < 2; ++s) {
    size_t met = 0;
    for (size_t f = 0; f < forms().size(); ++f) {
      // The comparison adds 1 when zeb took no longer than the tool; a tie counts as met.
      met += figures.on[s].zeb[f].seconds <= figures.on[s].tool[f].seconds;
      // Kept across both settings, so the line after the loops judges the highest peak of them
      // all.
      form_rss = std::max(form_rss, figures.on[s].zeb[f].rss_mib);
    }
    std::printf("  zeb <= 1.0 x the tool, %s: %s (on %zu of %zu forms)\n", both[s]->name.c_str(),
                verdict(met == forms().size()), met, forms().size());
  }
  std::printf("  zeb's peak RSS <= 40 MiB: %s (%.2f MiB at the most)\n", verdict(form_rss <= 40.0), form_rss);
}

void print_reference(const Bench& bench, const BenchFigures& figures) {
  // The reference figures mean something only when --reference named a program, so without it the
  // section is left out.
  if (bench.options.reference.empty()) return;
  const std::array<const Setting*, 2> both = bench.settings.both();
  std::printf("\nzeb beside the reference build on the main log, to the menu\n");
  std::printf("  (the reference: %s)\n", bench.options.reference.c_str());
  // The reference is the divisor: 1.05 lets this zeb be up to a twentieth slower, so 0.41 s
  // against 0.40 s passes.
  for (int s = 0; s < 2; ++s)
    print_ratio(both[s]->name.c_str(), figures.on[s].command[kMenu], figures.on[s].reference, 1.05);
}

void print_long_lines(const Bench& bench, const BenchLogs& logs, const BenchFigures& figures) {
  const std::array<const Setting*, 2> both = bench.settings.both();
  std::printf("\n");
  print_wrapped(printed("The long-lines twin: %s bytes, about a tenth of its lines 81 to 200 bytes long and half "
                        "its bytes double-byte",
                        grouped(fs::file_size(logs.long_lines)).c_str()));
  std::printf("  %-14s %9s %10s %17s %12s\n", "", "grep", "index_log", "zeb, to the menu", "zeb's peak");
  for (int s = 0; s < 2; ++s) {
    const MainLogFigures& on = figures.on[s];
    std::printf("  %-14s %7.3f s %8.3f s %15.3f s %8.2f MiB\n", both[s]->name.c_str(), on.long_grep.seconds,
                on.long_index.seconds, on.long_menu.seconds, on.long_menu.rss_mib);
  }
  std::printf("  target: zeb to the menu <= 1.5 x grep\n");
  for (int s = 0; s < 2; ++s)
    print_ratio(both[s]->name.c_str(), figures.on[s].long_menu, figures.on[s].long_grep, 1.5);
}

void print_scaling(const Bench& bench, const BenchLogs& logs, const BenchFigures& figures) {
  const Plan& plan = bench.plan;
  std::printf("\nScaling by articles: index_log on %s\n", bench.settings.all.name.c_str());
  std::printf("  (%s groups, %s bytes an article)\n", grouped(plan.main.groups).c_str(),
              grouped(fs::file_size(logs.main) / plan.main.articles).c_str());
  std::printf("  %5s %10s %14s %10s %14s %10s\n", "", "articles", "bytes", "time", "per article", "vs 1x");
  // The 1x cost is the yardstick: 8,191 articles in 0.1 s are 12.21 us each, and 65,528 in 0.8 s
  // are the same, shown as 1.00 x. This needs kArticleScales to start with 1.
  double per_article_1x = figures.by_articles[0].seconds / static_cast<double>(plan.scale_articles);
  for (size_t i = 0; i < logs.by_articles.size(); ++i) {
    uint64_t articles = plan.scale_articles * kArticleScales[i];
    double per_article = figures.by_articles[i].seconds / static_cast<double>(articles);
    std::printf("  %4llux %10s %14s %8.3f s %11.2f us %9.2f x\n", static_cast<unsigned long long>(kArticleScales[i]),
                grouped(articles).c_str(), grouped(fs::file_size(logs.by_articles[i])).c_str(),
                figures.by_articles[i].seconds, per_article * 1e6, per_article / per_article_1x);
  }

  std::printf("\nScaling by groups: index_log on %s\n", bench.settings.all.name.c_str());
  std::printf("  (%s articles, about %s bytes)\n", grouped(plan.main.articles).c_str(),
              grouped(fs::file_size(logs.main)).c_str());
  std::printf("  %10s %10s %10s\n", "groups", "time", "vs 1");
  // These logs share the main log's article count, so their times are divided directly; the first
  // entry of scale_groups is 1 in both plans, which the heading's "vs 1" relies on.
  for (size_t i = 0; i < plan.scale_groups.size(); ++i)
    std::printf("  %10s %8.3f s %9.2f x\n", grouped(plan.scale_groups[i]).c_str(), figures.by_groups[i].seconds,
                figures.by_groups[i].seconds / figures.by_groups[0].seconds);

  std::printf("\nScaling by one long stretch: index_log on %s\n", bench.settings.two.name.c_str());
  print_wrapped("(a header block without its --- line, every other line of it like a separator, or one "
                "body line, amid 200 short articles)",
                2);
  std::printf("  %-13s %5s %14s %10s %12s %9s\n", "", "", "bytes", "time", "per MiB", "vs 1x");
  constexpr size_t kScales = std::size(kStretchScales);
  // Uses the size on disk in place of the size planned, so the cost per MiB holds even where a
  // written log differs from its plan.
  auto per_mib = [&](size_t i) {
    return figures.stretches[i].seconds / (static_cast<double>(fs::file_size(logs.stretches[i])) / (1 << 20));
  };
  for (size_t i = 0; i < logs.stretches.size(); ++i) {
    // The logs run kind by kind with the scales inside. With two scales, i = 3 is kStretches[1] at
    // kStretchScales[1], body_line at 4x, and first is 2, the 1x log of the same kind.
    size_t first = i - i % kScales;
    std::printf("  %-13s %4llux %14s %8.3f s %9.2f ms %8.2f x\n", stretch_name(kStretches[i / kScales]),
                static_cast<unsigned long long>(kStretchScales[i % kScales]),
                grouped(fs::file_size(logs.stretches[i])).c_str(), figures.stretches[i].seconds, per_mib(i) * 1e3,
                per_mib(i) / per_mib(first));
  }
}

void print_page_turns(const Bench& bench, const BenchFigures& figures) {
  // The casts make the counts fit %llu whatever integer type they are stored in.
  std::printf("\nPage turns (medians of %llu and %llu turns; zeb's peak RSS over the session)\n",
              static_cast<unsigned long long>(figures.list_turn_count),
              static_cast<unsigned long long>(figures.pager_turn_count));
  std::printf("  %-32s %12s %12s %12s\n", "", "near start", "near end", "peak RSS");
  std::string list_what = "article list, " + grouped(bench.plan.list_articles) + " articles";
  std::string pager_what = "pager, article of " + grouped(bench.plan.article_lines) + " lines";
  print_turns(list_what.c_str(), figures.list);
  print_turns(pager_what.c_str(), figures.pager);
}

}  // namespace

// Measures come before the targets judged from them, and the sections for big logs and for a
// reference print nothing when there were none.
void print_report(const Bench& bench, const BenchLogs& logs, const BenchFigures& figures) {
  print_heading(bench, figures);
  print_main_log(bench, logs, figures);
  print_targets(bench, figures);
  print_big_logs(bench, logs, figures);
  print_big_targets(bench, logs, figures);
  print_forms(bench, logs, figures);
  print_reference(bench, figures);
  print_long_lines(bench, logs, figures);
  print_scaling(bench, logs, figures);
  print_page_turns(bench, figures);
}
