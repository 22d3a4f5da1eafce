/*
 * Starts a command, reaps it and takes its whole lifetime as its time, ending the benchmark on a
 * nonzero status.
 */
#include "bench/timed_command.h"

#include "bench/bench_note.h"

Run time_command(const std::vector<std::string>& command, const std::filesystem::path& cwd,
                 const std::filesystem::path& out, const Setting& setting) {
  Child child = start_command(command, "/dev/null", out, cwd, setting);
  Run run = reap(child.pid, child.started, command[0].c_str());
  run.seconds = run.lifetime;
  if (run.status != 0) die("%s ended with status %d", command[0].c_str(), run.status);
  return run;
}
