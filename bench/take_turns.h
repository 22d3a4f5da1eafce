// take_turns runs measures a round at a time and sums up each one's runs: the
// benchmarks time this way whatever they set side by side.
#pragma once

#include <functional>
#include <vector>

// Each measure runs once uncounted, so that the program's own pages are in
// memory too and its first counted run is like the others, then `runs` times.
// The measures take turns, a round at a time, so that whatever else the machine
// does in the meantime falls on all of them alike rather than on one, and the
// figures set side by side were taken under the same conditions.
template <typename Result, typename Summary>
std::vector<Summary> take_turns(int runs, const std::vector<std::function<Result()>>& measures,
                                Summary (*summarise)(const std::vector<Result>&)) {
  std::vector<std::vector<Result>> counted(measures.size());
  for (int round = 0; round <= runs; ++round) {
    for (size_t i = 0; i < measures.size(); ++i) {
      Result result = measures[i]();
      if (round > 0) counted[i].push_back(result);
    }
  }
  std::vector<Summary> summaries;
  for (const std::vector<Result>& runs_of_one : counted) summaries.push_back(summarise(runs_of_one));
  return summaries;
}
