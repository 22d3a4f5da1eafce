/*
 * Counts the CPUs the caller may use and starts numbered threads, each pinned to its own CPU when
 * there are enough besides the caller's.
 */
#include "platform/helper_threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <system_error>

namespace {

// The CPUs this thread may run on but the one it runs on now, in order.
std::vector<int> other_cpus() {
  std::vector<int> cpus;
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  int here = sched_getcpu();
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set) && cpu != here) cpus.push_back(cpu);
  }
  return cpus;
}

}  // namespace

unsigned usable_cpus() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int n = CPU_COUNT(&set);
  return n > 0 ? static_cast<unsigned>(n) : 1;
}

std::vector<std::thread> start_helpers(unsigned count, const std::function<void(unsigned)>& work) {
  sigset_t all, before;
  // A new thread inherits its creator's mask, so the blocking must come before the first one
  // starts.
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  std::vector<std::thread> helpers;
  std::vector<int> cpus = other_cpus();
  for (unsigned i = 0; i < count; ++i) {
    try {
      helpers.emplace_back(work, i);
    } catch (const std::system_error&) {
      // Helpers already started keep running; the numbers left undone begin at helpers.size().
      break;
    }
    // All are pinned or none: with four usable CPUs, three helpers get one each, but four stay
    // unpinned.
    if (cpus.size() >= count) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpus[i], &one);
      pthread_setaffinity_np(helpers.back().native_handle(), sizeof one, &one);
    }
  }
  // Restores the saved mask rather than unblocking everything, so signals the caller had blocked
  // stay blocked.
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return helpers;
}
