// A Screen is a run of zeb on a 24x80 pseudo-terminal: keys go in, and the
// screen's output is read as it comes and searched for the sequence that ends
// a screen. Only the bytes not yet searched are kept, so that a burst of
// thousands of keys costs no memory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "bench/child_process.h"
#include "bench/cpu_settings.h"

constexpr int kRows = 24;
constexpr int kColumns = 80;

// No step of a run should take this long; past it the benchmark gives up, well
// before the CI's own time limit in the small run.
extern int patience_seconds;

// What a screen writes last when it is complete: `first`, then `then`.
struct Mark {
  std::string_view first;
  std::string_view then;  // after the last `first`
};

class Screen {
 public:
  // Gives the moment before zeb was started.
  double start(const std::filesystem::path& log, const std::filesystem::path& cwd, const Setting& setting,
               const char* program);

  // Keys to send; they are written while the output is read, so that neither side
  // waits for the other with a full buffer.
  void press(std::string_view keys) { keys_ += keys; }

  // One key (its whole sequence, ESC [ F say, in one write), written at once;
  // gives the moment just before.
  double press_now(std::string_view key);

  // Reads until `mark.first` has come `times` times and `mark.then` after it;
  // gives the moment the read that brought its last byte returned.
  double wait_for(const Mark& mark, uint64_t times = 1);

  // Sends the keys that end zeb, reads to the end of its output and reaps it.
  Run finish(std::string_view keys);

 private:
  void pump_keys();
  bool pump(double deadline);

  double started_ = 0;
  pid_t pid_ = -1;
  int master_ = -1;
  std::string unread_;
  std::string keys_;
};
