#include "logs/log_conversion.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "logs/to_shift_jis.h"
#include "platform/console.h"
#include "platform/descriptor_io.h"
#include "platform/helper_threads.h"

namespace {

// Chunks small enough that a converted one, held until the chunks before it are
// written, costs each core little memory; big enough to cost nothing each.
constexpr int64_t kConvertChunk = int64_t{256} << 10;
constexpr int64_t kGuessChunk = int64_t{4} << 20;
constexpr size_t kPiece = size_t{256} << 10;

// Up to `n` bytes at `at`, fewer only at the end of the file; -1 on an error, as
// a log read only in part would be told or converted short without a word.
int64_t read_at(int fd, int64_t at, char* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    int64_t done = descriptor_read_at(fd, at + static_cast<int64_t>(got), out + got, n - got);
    if (done < 0) return -1;
    if (done == 0) break;
    got += static_cast<size_t>(done);
  }
  return static_cast<int64_t>(got);
}

// Where the chunks of [from, size) begin, and `size` last: a chunk ends after the
// first line feed at least `chunk_bytes` into it, so a line longer than that
// makes its chunk longer, never a cut inside it. Empty when the file cannot be read.
std::vector<int64_t> line_chunks(int fd, int64_t from, int64_t size, int64_t chunk_bytes) {
  std::vector<int64_t> starts = {from};
  auto buffer = std::make_unique<char[]>(kPiece);
  for (int64_t at = from + chunk_bytes; at < size;) {
    int64_t line_end = -1;
    // The line feed is usually near: a little is read first, more as it is not.
    size_t step = 4096;
    for (int64_t look = at - 1; look < size && line_end < 0; step = std::min(2 * step, kPiece)) {
      int64_t got = read_at(fd, look, buffer.get(), static_cast<size_t>(std::min<int64_t>(step, size - look)));
      if (got < 0) return {};
      if (got == 0) break;
      const void* hit = std::memchr(buffer.get(), '\n', static_cast<size_t>(got));
      if (hit) line_end = look + (static_cast<const char*>(hit) - buffer.get());
      look += static_cast<int64_t>(got);
      console_check_signals();
    }
    if (line_end < 0 || line_end + 1 >= size) break;
    starts.push_back(line_end + 1);
    at = line_end + 1 + chunk_bytes;
  }
  starts.push_back(size);
  return starts;
}

// Runs work(chunk, worker) for every chunk, in order of chunk as the workers
// come free: the helper threads and this one, which checks the signals after
// each chunk of its own. `stop` ends it early, for all of them.
template <typename Work>
void share_out(size_t chunks, std::atomic<bool>& stop, Work work) {
  std::atomic<size_t> next{0};
  auto take = [&](unsigned worker, bool here) {
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) return;
      size_t k = next.fetch_add(1, std::memory_order_relaxed);
      if (k >= chunks) return;
      work(k, worker, here);
      if (here) console_check_signals();
    }
  };
  unsigned others = static_cast<unsigned>(std::min<size_t>(usable_cpus(), chunks)) - 1;
  std::vector<std::thread> helpers = start_helpers(others, [&](unsigned worker) { take(worker, false); });
  try {
    take(others, true);
  } catch (...) {
    stop = true;
    for (std::thread& helper : helpers) helper.join();
    throw;
  }
  for (std::thread& helper : helpers) helper.join();
}

// Gives out the copy's bytes to the chunks' converters in the chunks' order: a
// chunk writes once every chunk before it has written all of its own.
class OrderedCopy {
 public:
  OrderedCopy(int to, std::atomic<bool>& stop) : to_(to), stop_(stop) {}

  // A chunk could not be read: the conversion stops, failed.
  void read_failed() {
    read_failed_ = true;
    stop_ = true;
  }

  // Waits for chunk k's turn (checking the signals on the thread that can take
  // them); false when the conversion stopped meanwhile. Each chunk waits on a
  // wake of its own: waking every waiter at every turn cost more than the work.
  bool await(size_t k, bool here) {
    std::unique_lock<std::mutex> lock(mutex_);
    Waiter me{k, {}};
    waiters_.push_back(&me);
    while (turn_ != k && !stop_.load(std::memory_order_relaxed)) {
      if (here) {
        me.woken.wait_for(lock, std::chrono::milliseconds(10));
        lock.unlock();
        console_check_signals();
        lock.lock();
      } else {
        me.woken.wait_for(lock, std::chrono::milliseconds(100));
      }
    }
    waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &me));
    return turn_ == k;
  }

  // Writes at the copy's end, during the chunk's turn.
  void write(const char* bytes, size_t n) {
    if (stop_.load(std::memory_order_relaxed)) return;
    if (!descriptor_write_all(to_, bytes, n, written_)) {
      failed_ = true;
      stop_ = true;
      return;
    }
    written_ += static_cast<int64_t>(n);
  }

  void pass_turn() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++turn_;
    for (Waiter* waiter : waiters_) {
      if (waiter->chunk == turn_) waiter->woken.notify_one();
    }
  }

  Conversion result() const { return {written_, failed_ || read_failed_}; }

 private:
  const int to_;
  std::atomic<bool>& stop_;
  struct Waiter {
    size_t chunk;
    std::condition_variable woken;
  };
  std::mutex mutex_;
  std::vector<Waiter*> waiters_;
  size_t turn_ = 0;
  // Touched only by the chunk whose turn it is.
  int64_t written_ = 0;
  bool failed_ = false;
  std::atomic<bool> read_failed_{false};  // by any chunk, in its turn or not
};

// The ISO-2022-JP set each chunk begins in: the escapes alone are looked at, the
// last three bytes of each piece again with the next, as no escape is longer.
// Empty when the file cannot be read.
std::vector<JisSet> jis_sets(int fd, const std::vector<int64_t>& starts) {
  std::vector<JisSet> sets(starts.size() - 1, JisSet::ascii);
  auto buffer = std::make_unique<char[]>(kPiece + 3);
  JisSet set = JisSet::ascii;
  // No escape holds a line feed, so none runs from one chunk into the next.
  for (size_t k = 0; k + 1 < sets.size(); ++k) {
    size_t kept = 0;
    for (int64_t at = starts[k]; at < starts[k + 1];) {
      int64_t read = read_at(fd, at, buffer.get() + kept,
                             static_cast<size_t>(std::min<int64_t>(kPiece, starts[k + 1] - at)));
      if (read < 0) return {};
      if (read == 0) break;
      size_t got = static_cast<size_t>(read);
      set = jis_set_after(std::string_view(buffer.get(), kept + got), set);
      at += read;
      size_t keep = std::min<size_t>(3, kept + got);
      std::memmove(buffer.get(), buffer.get() + kept + got - keep, keep);
      kept = keep;
    }
    sets[k + 1] = set;
  }
  return sets;
}

}  // namespace

std::optional<LogCode> tell_log_code(int fd, int64_t from, int64_t size, LogCodeGuess first) {
  if (first.settled() || from >= size) return first.settled() ? LogCode::sjis : first.code();
  std::vector<int64_t> starts = line_chunks(fd, from, size, kGuessChunk);
  if (starts.empty()) return std::nullopt;
  std::vector<LogCodeGuess> guesses(starts.size() - 1);
  // Any part that settles settles the whole, and one that cannot be read ends it.
  std::atomic<bool> settled{false}, unread{false};
  std::atomic<bool> stop{false};
  share_out(guesses.size(), stop, [&](size_t k, unsigned, bool) {
    auto buffer = std::make_unique<char[]>(kPiece);
    for (int64_t at = starts[k]; at < starts[k + 1] && !stop.load(std::memory_order_relaxed);) {
      int64_t got = read_at(fd, at, buffer.get(), static_cast<size_t>(std::min<int64_t>(kPiece, starts[k + 1] - at)));
      if (got < 0) unread = stop = true;
      if (got <= 0) break;
      guesses[k].feed(std::string_view(buffer.get(), static_cast<size_t>(got)));
      if (guesses[k].settled()) settled = stop = true;
      at += got;
    }
  });
  if (unread) return std::nullopt;
  if (settled) return LogCode::sjis;
  for (const LogCodeGuess& guess : guesses) first.merge(guess);
  return first.code();
}

Conversion convert_log(int from, int64_t size, LogCode code, int to) {
  std::vector<int64_t> starts = line_chunks(from, 0, size, kConvertChunk);
  if (starts.empty()) return {0, true};
  std::vector<JisSet> sets = code == LogCode::jis ? jis_sets(from, starts) : std::vector<JisSet>(starts.size() - 1);
  if (sets.empty()) return {0, true};
  std::atomic<bool> stop{false};
  OrderedCopy copy(to, stop);
  unsigned workers = std::min<unsigned>(usable_cpus(), static_cast<unsigned>(starts.size()));
  std::vector<std::unique_ptr<char[]>> in(workers), out(workers);
  share_out(starts.size() - 1, stop, [&](size_t k, unsigned worker, bool here) {
    if (!in[worker]) {
      in[worker] = std::make_unique<char[]>(kPiece);
      out[worker] = std::make_unique<char[]>(ToShiftJis::max_output(kPiece));
    }
    ToShiftJis converter(code, k == 0, sets[k]);
    bool turn = false;
    for (int64_t at = starts[k]; at < starts[k + 1];) {
      int64_t got = read_at(from, at, in[worker].get(),
                            static_cast<size_t>(std::min<int64_t>(kPiece, starts[k + 1] - at)));
      if (got < 0) {
        copy.read_failed();
        return;
      }
      if (got == 0) break;
      at += got;
      size_t n = converter.convert(std::string_view(in[worker].get(), static_cast<size_t>(got)), out[worker].get());
      if (!turn && !(turn = copy.await(k, here))) return;
      copy.write(out[worker].get(), n);
    }
    size_t n = converter.finish(out[worker].get());
    if (!turn && !copy.await(k, here)) return;
    copy.write(out[worker].get(), n);
    copy.pass_turn();
  });
  return copy.result();
}
