/*
 * Boils the runs of each measure down to one Figure and stores it where the caller asked.
 * add_measure keeps a run function and its target at the same index, and take_measures relies on
 * that pairing.
 */
#include "bench/figure.h"

#include <algorithm>
#include <utility>

#include "bench/seconds.h"
#include "bench/take_turns.h"

Figure summarise(const std::vector<Run>& runs) {
  std::vector<double> times, cpu;
  Figure figure;
  long rss = 0;
  for (const Run& run : runs) {
    times.push_back(run.seconds);
    cpu.push_back(run.cpu_seconds);
    rss = std::max(rss, run.max_rss_kib);
    // CPU time over lifetime: 3 s of CPU in 1.5 s is 2 CPUs busy. The test avoids dividing by
    // zero.
    if (run.lifetime > 0) figure.busiest = std::max(figure.busiest, run.cpu_seconds / run.lifetime);
  }
  figure.seconds = median(times);
  figure.cpu_seconds = median(cpu);
  figure.rss_mib = mib(rss);
  return figure;
}

double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

void add_measure(Measures& measures, Figure& into, std::function<Run()> run) {
  measures.runs.push_back(std::move(run));
  // Only the address is kept, so the figure must stay in place until take_measures has run.
  measures.into.push_back(&into);
}

void take_measures(const Measures& measures, int runs) {
  std::vector<Figure> taken = take_turns(runs, measures.runs, summarise);
  for (size_t i = 0; i < taken.size(); ++i) *measures.into[i] = taken[i];
}
