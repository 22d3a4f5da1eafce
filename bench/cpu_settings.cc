/*
 * Works out which CPUs the benchmark may use and describes two settings from them: all of them,
 * and a pair to pin to. find_settings runs in the parent and adds a note when the pair is not what
 * was asked for. enter applies a setting in the forked child, where the affinity is then kept
 * across exec.
 */
#include "bench/cpu_settings.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "bench/bench_note.h"

namespace {

// Expects one or two CPUs, as find_settings gives it.
std::string cpu_names(const std::vector<int>& cpus) {
  if (cpus.size() == 1) return "CPU " + std::to_string(cpus[0]) + " only";
  return "CPUs " + std::to_string(cpus[0]) + " and " + std::to_string(cpus[1]);
}

}  // namespace

std::vector<int> open_cpus() {
  cpu_set_t mine;
  CPU_ZERO(&mine);
  if (sched_getaffinity(0, sizeof mine, &mine) != 0) die("cannot read the CPU affinity: %s", std::strerror(errno));
  std::vector<int> open;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &mine)) open.push_back(cpu);
  if (open.empty()) die("no CPU in the affinity mask");
  return open;
}

Settings find_settings() {
  std::vector<int> open = open_cpus();
  auto is_open = [&](int cpu) { return std::find(open.begin(), open.end(), cpu) != open.end(); };

  Settings settings;
  settings.all.name = "all " + std::to_string(open.size()) + (open.size() == 1 ? " CPU" : " CPUs");
  // pinned stays false here, so enter leaves the inherited affinity alone and the empty CPU set is
  // not used.
  settings.all.count = static_cast<int>(open.size());

  std::vector<int> two;
  if (is_open(0) && is_open(1)) {
    two = {0, 1};
  } else if (open.size() < 2) {
    two = open;
    settings.notes.push_back("only CPU " + std::to_string(two[0]) +
                             " is open to this benchmark: the two-CPU figures are on that one");
  } else {
    // With CPUs 2, 3 and 5 open, the pair is 2 and 3 and the taskset list becomes "2,3".
    two.assign(open.begin(), open.begin() + 2);
    settings.notes.push_back("CPUs 0 and 1 are not both open to this benchmark: the two-CPU figures are on " +
                             cpu_names(two));
  }
  if (open.size() == 2)
    settings.notes.push_back("no other CPU is open to this benchmark: the two settings are alike");
  settings.two.name = cpu_names(two);
  settings.two.pinned = true;
  settings.two.count = static_cast<int>(two.size());
  CPU_ZERO(&settings.two.cpus);
  for (int cpu : two) {
    CPU_SET(cpu, &settings.two.cpus);
    if (!settings.two.taskset.empty()) settings.two.taskset += ',';
    settings.two.taskset += std::to_string(cpu);
  }
  return settings;
}

void enter(const Setting& setting) {
  // Pid 0 means the caller itself. Failure ends the child with 127, the same status as its other
  // setup failures.
  if (setting.pinned && sched_setaffinity(0, sizeof setting.cpus, &setting.cpus) != 0) _exit(127);
}
