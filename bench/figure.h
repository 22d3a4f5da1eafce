// A Figure is what the runs of one measure come to in the report; Measures are
// measures that take turns, each filling in its own figure.
#pragma once

#include <functional>
#include <vector>

#include "bench/child_process.h"

// The median times of some runs, the highest peak memory among them, and the
// most CPUs the busiest kept busy on average over its life.
struct Figure {
  double seconds = 0;
  double cpu_seconds = 0;
  double rss_mib = 0;
  double busiest = 0;
};

Figure summarise(const std::vector<Run>& runs);

double mib(long kib);

struct Measures {
  std::vector<std::function<Run()>> runs;
  std::vector<Figure*> into;  // one a measure, filled in by take_measures
};

void add_measure(Measures& measures, Figure& into, std::function<Run()> run);

// The measures in turns (take_turns), `runs` counted runs each.
void take_measures(const Measures& measures, int runs);
