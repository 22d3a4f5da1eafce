// The CPUs a measured command may use. Unpinned, it keeps the affinity it
// inherits from the benchmark; pinned, the child sets its own before exec, so
// that the program and every thread it starts stay on those CPUs.
#pragma once

#include <sched.h>

#include <array>
#include <string>
#include <vector>

struct Setting {
  std::string name;     // for the report
  std::string taskset;  // the CPU list that taskset -c takes for the same pinning
  bool pinned = false;
  cpu_set_t cpus{};  // when pinned
  int count = 0;     // the CPUs open to the command
};

struct Settings {
  Setting all, two;
  std::vector<std::string> notes;  // whatever makes the two-CPU figures other than asked

  // In the order of the report's columns.
  std::array<const Setting*, 2> both() const { return {&all, &two}; }
};

// The CPUs in the benchmark's own affinity mask.
std::vector<int> open_cpus();

// All: the CPUs open to the benchmark. Two: CPUs 0 and 1 when both are open to
// it, else the first two that are, else the one there is.
Settings find_settings();

// In the child, before exec.
void enter(const Setting& setting);
