// Helper threads for work the main thread shares out. They take no signal, so
// that every signal reaches the main thread, which checks them; and each runs on
// a CPU of its own where the process may use enough of them, since a new thread
// starts on the CPU of the one that made it, and on a machine of a few cores the
// system may leave it there for the whole of a short task, the two sharing one
// core while another waits.
#pragma once

#include <functional>
#include <thread>
#include <vector>

// The CPUs this process may run on, 1 at least.
unsigned usable_cpus();

// Starts up to `count` threads, each running work(i) for its number i: fewer, or
// none, where the system will not make more (a limit on processes), and the
// caller does their work itself.
std::vector<std::thread> start_helpers(unsigned count, const std::function<void(unsigned)>& work);
