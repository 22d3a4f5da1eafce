/*
 * Drives a child zeb through a pseudo-terminal whose master side is non-blocking. Waiting for
 * output goes through pump, which sends queued keys when there is room and appends what it reads
 * to unread_; wait_for then eats unread_ up to each mark it finds. start must come first and
 * finish last, and press_now needs the queue of earlier keys to be empty once it has tried to send
 * them.
 */
#include "bench/zeb_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "bench/bench_note.h"
#include "bench/seconds.h"

int patience_seconds = 300;

double Screen::start(const std::filesystem::path& log, const std::filesystem::path& cwd, const Setting& setting,
                     const char* program) {
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  started_ = now();
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    // _exit, not exit, so that a failed child does not run the parent's exit handlers or flush its
    // copied stdio buffers.
    if (chdir(cwd.c_str()) != 0) _exit(127);
    enter(setting);
    setenv("LC_ALL", "C", 1);
    execl(program, program, log.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) die("cannot open a pseudo-terminal: %s", std::strerror(errno));
  add_live_child(pid_);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return started_;
}

double Screen::press_now(std::string_view key) {
  pump_keys();
  if (!keys_.empty()) die("keys still waiting before a timed key");
  double sent = now();
  for (;;) {
    ssize_t n = ::write(master_, key.data(), key.size());
    if (n == static_cast<ssize_t>(key.size())) return sent;
    if (n >= 0) die("zeb's terminal took a part of a key");
    if (errno != EAGAIN && errno != EINTR) die("cannot send a key to zeb: %s", std::strerror(errno));
    pump(now() + patience_seconds);
    // Taken afresh before each retry, so that the wait for room in the terminal is not counted as
    // zeb's time to answer.
    sent = now();
  }
}

double Screen::wait_for(const Mark& mark, uint64_t times) {
  double deadline = now() + patience_seconds;
  double arrived = now();
  uint64_t seen = 0;
  for (;;) {
    while (seen <= times) {
      // With times 2 this makes three finds: `first` at seen 0 and 1, `then` at seen 2, each
      // starting just after the last.
      std::string_view wanted = seen < times ? mark.first : mark.then;
      size_t at = unread_.find(wanted);
      if (at == std::string::npos) {
        // A mark may straddle two reads: keep what could be its beginning.
        if (unread_.size() >= wanted.size()) unread_.erase(0, unread_.size() - (wanted.size() - 1));
        break;
      }
      unread_.erase(0, at + wanted.size());
      ++seen;
    }
    if (seen > times) return arrived;
    if (!pump(deadline)) die("zeb ended before its screen was drawn");
    arrived = now();
  }
}

Run Screen::finish(std::string_view keys) {
  press(keys);
  // Output is drained before reaping, as zeb could otherwise block on a full terminal and not
  // exit; one deadline covers the whole drain.
  double deadline = now() + patience_seconds;
  while (pump(deadline)) unread_.clear();
  ::close(master_);
  Run run = reap(pid_, started_, "zeb");
  drop_live_child(pid_);
  if (run.status != 0) die("zeb ended with status %d", run.status);
  return run;
}

void Screen::pump_keys() {
  while (!keys_.empty()) {
    ssize_t n = ::write(master_, keys_.data(), keys_.size());
    if (n > 0) {
      keys_.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno != EINTR) {
      if (errno != EAGAIN) die("cannot send keys to zeb: %s", std::strerror(errno));
      return;
    }
  }
}

// Waits for output (and room for the keys still to send); false once zeb has
// closed the terminal.
bool Screen::pump(double deadline) {
  for (;;) {
    int left_ms = static_cast<int>((deadline - now()) * 1000);
    if (left_ms <= 0) die("zeb gave no screen for %d seconds", patience_seconds);
    // POLLOUT is asked for only while keys wait; a terminal with room is writable, and poll would
    // return at once, over and over.
    pollfd ready{master_, static_cast<short>(POLLIN | (keys_.empty() ? 0 : POLLOUT)), 0};
    int n = poll(&ready, 1, left_ms);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) die("poll: %s", std::strerror(errno));
    if (ready.revents & POLLOUT) pump_keys();
    if (ready.revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[64 << 10];
      ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got > 0) {
        unread_.append(buffer, static_cast<size_t>(got));
        return true;
      }
      if (got == 0 || (errno != EAGAIN && errno != EINTR)) return false;  // EIO: the slave side closed
    }
  }
}
