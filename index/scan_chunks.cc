#include "index/scan_chunks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "index/scan_join.h"
#include "index/scan_range.h"
#include "logs/log_source.h"
#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/file.h"
#include "platform/helper_threads.h"

namespace {

// Big enough that a chunk's first line and its end cost nothing beside it, small
// enough that the cores share the work evenly.
constexpr int64_t kChunkBytes = int64_t{1} << 20;
constexpr std::string_view kLineOfBodyEnd = "\n=== ";
// While the log is copied, the copy is slower to make than to scan: a few threads
// keep up with it, and more would cost memory and wake for nothing.
constexpr unsigned kThreadsWhileCopied = 4;
// How many chunks each thread's scans may run ahead of the join: enough that no
// thread waits for one that is slow for a while (its core taken by another
// program), few enough that what they hold is small: a few kilobytes a chunk,
// as the records they may make are counted apart.
constexpr size_t kChunksAheadEach = 32;
// No article but the last takes fewer bytes than "=== <\n---\n".
constexpr int64_t kSmallestArticle = 10;
// How far past the place a chunk's scan ends it may have read: its file's buffer,
// and the look for the next chunk's first line. A scan of a log still being
// copied holds only where all of that was copied before it began.
constexpr int64_t kReadPast = 2 * static_cast<int64_t>(File::kBufferSize);
// The whole records the chunks' scans may make: every record the standard layout
// holds, and as many again for chunks scanned twice. Beyond that they make entries.
constexpr int64_t kRecordsMade = 2 * static_cast<int64_t>(kMaxArticles);

enum class ChunkState { pending, scanned, empty };

struct Chunk {
  ChunkState state = ChunkState::pending;  // under the coordinator's mutex
  int64_t until = kNoLimit;
  RangeScan scan;
};

// The first place in [from, to) where a line begins with "=== ", or -1; `from` is
// past the log's first byte. Raw bytes, read a little at a time and more at each
// read, as the place is usually near: a line that text mode would read so only
// after dropping a CR is not found, and the join then scans that stretch again.
// In a log of one long line the search runs to its end, `check` at every step.
int64_t first_body_end(const File& log, int64_t from, int64_t to, void (*check)()) {
  constexpr size_t kFirstRead = 8 << 10, kMostRead = 1 << 20;
  std::vector<char> bytes(kFirstRead);
  int64_t at = from - 1;  // the line feed before the line
  while (at + 1 < to) {
    check();
    size_t got = log.read_raw_at(at, bytes.data(), bytes.size());
    if (got < kLineOfBodyEnd.size()) return -1;
    size_t hit = std::string_view(bytes.data(), got).find(kLineOfBodyEnd);
    if (hit != std::string_view::npos) {
      int64_t line = at + static_cast<int64_t>(hit) + 1;
      return line < to ? line : -1;
    }
    at += static_cast<int64_t>(got - (kLineOfBodyEnd.size() - 1));
    if (bytes.size() < kMostRead) bytes.resize(bytes.size() * 2);
  }
  return -1;
}

// Thrown on a helper thread that sees the program ending: the chunk it was on
// stays unscanned, and the thread that takes the signals ends the scan.
struct ScanStopped {};

void check_signals() { console_check_signals(); }

// The helpers take no signal; they only see that one has come.
void stop_if_ending() {
  if (console_ending()) throw ScanStopped{};
}

// What one thread scans with: its own reading of the log and its place in the
// arena.
struct Scanner {
  File& log;
  ArenaCursor& cursor;
  void (*check)();
};

class ChunkCoordinator {
 public:
  // A log still being copied (`growing`) has chunks without end until its length
  // is known.
  ChunkCoordinator(const LogSource& source, bool growing, int64_t chunk_bytes, unsigned threads, File& scratch)
      : source_(source), growing_(growing), chunk_bytes_(chunk_bytes), ahead_(kChunksAheadEach * threads),
        arena_(std::make_unique<RecordArena>(arena_records(growing ? kNoLimit : source.size(), threads))),
        join_(scratch) {
    if (!growing) know_size();
  }

  // The most chunks there may be, the number once the length is known.
  size_t chunks() const {
    int64_t size = size_.load();
    return size >= 0 ? chunks_for(size) : SIZE_MAX;
  }

  // The main thread's own reading of the log, opened once the log is whole.
  bool open_here() {
    know_size();
    return source_.open(log_);
  }

  // Takes chunks in log order until none is left, joining those scanned.
  void work(Scanner& scanner) {
    for (;;) {
      size_t k = next_.fetch_add(1, std::memory_order_relaxed);
      if (k >= chunks() || stopped()) return;
      if (!wait_for_room(k, scanner)) return;
      if (!scan_chunk(scanner, k)) return;
      try_join(scanner);
    }
  }

  void work_here() {
    Scanner here{log_, cursor_, check_signals};
    work(here);
  }

  void work_elsewhere() {
    File log;
    ArenaCursor cursor(*arena_);
    Scanner elsewhere{log, cursor, stop_if_ending};
    try {
      // A copy's descriptor is the log's once it has bytes to read.
      source_.wait_for_bytes(1, stop_);
      if (source_.open(log)) work(elsewhere);
    } catch (const ScanStopped&) {
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ++finished_;
    changed_.notify_all();
  }

  // Waits for `others` threads, checking the signals meanwhile.
  void wait_for(unsigned others) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (finished_ < others) {
      changed_.wait_for(lock, std::chrono::milliseconds(10));
      lock.unlock();
      check_signals();
      lock.lock();
    }
    lock.unlock();
    // A helper that saw the program ending may have been the last to finish.
    check_signals();
  }

  // Stops every thread's scan: the scan goes no further.
  void cancel() {
    abort_.store(true);
    stop_scans();
  }

  // The join's last steps, on this thread, once every other has finished: the
  // chunks it could not join while the log was still being copied, and the rest
  // of the log where a chunk was never scanned.
  ScanResult finish() {
    Scanner here{log_, cursor_, check_signals};
    std::lock_guard<std::mutex> join_lock(join_mutex_);
    join_ready(here);
    bool rest = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      rest = !joined_all_ && !join_.failed();
    }
    if (rest) {
      RangeScan rest = scan_range(log_, join_.place(), kNoLimit, kNoLimit, cursor_, join_.records(), abort_,
                                  check_signals);
      join_.take(rest);
    }
    return join_.result(std::move(arena_));
  }

 private:
  // Room for every record kept and as many again for chunks scanned twice, the
  // last block of each thread only partly used: beyond that, the heap.
  static size_t arena_records(int64_t size, unsigned threads) {
    size_t records = static_cast<size_t>(std::min<int64_t>(kMaxArticles, size / kSmallestArticle + 2));
    return 2 * records + threads * RecordArena::kBlockRecords;
  }

  bool stopped() const { return stop_.load(std::memory_order_relaxed); }

  // The chunks' scans stop: the scan is over, or it goes on from the join's
  // place on one thread.
  void stop_scans() {
    stop_.store(true);
    source_.wake();
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
  }

  // Waits until chunk k is within the scans' reach ahead of the join, joining
  // meanwhile what this thread can; false when the scan is over.
  bool wait_for_room(size_t k, Scanner& scanner) {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (k < joined_ + ahead_ || stopped()) return !stopped();
        changed_.wait_for(lock, std::chrono::milliseconds(10));
      }
      scanner.check();
      // A join put off until the copy is whole may be this thread's to make.
      try_join(scanner);
    }
  }

  // Scans chunk k; false when the log ends before it. A chunk of a log still
  // being copied is scanned once the copy reaches well past it, and again with
  // more at hand where its scan read near the copy's end, so that it reads
  // exactly what a scan of the whole copy reads.
  bool scan_chunk(Scanner& scanner, size_t k) {
    int64_t begin = static_cast<int64_t>(k) * chunk_bytes_;
    int64_t next = begin + chunk_bytes_;
    // Room past the chunk's end for its scan to end there and read on.
    int64_t want = growing_ ? next + 2 * kReadPast : 0;
    for (;;) {
      int64_t size = size_.load();
      bool whole = size >= 0;
      if (!whole) {
        size = source_.wait_for_bytes(want, stop_);
        whole = source_.whole();
        if (whole) size = source_.size();
        if (stopped()) return false;
      }
      if (whole && k >= chunks_for(size)) return false;
      Chunk& chunk = this->chunk(k);
      int64_t from = k == 0 ? 0 : first_body_end(scanner.log, begin, std::min(next, size), scanner.check);
      if (from < 0) {
        mark(chunk, ChunkState::empty);
        return true;
      }
      int64_t until = kNoLimit;
      if (!whole || k + 1 < chunks_for(size)) {
        int64_t found = first_body_end(scanner.log, next, size, scanner.check);
        until = found < 0 ? kNoLimit : found;
      }
      // A chunk's scan that reads a header block on through the whole chunk after
      // the next one's first line gives up, and the join scans it again.
      int64_t give_up = until == kNoLimit ? kNoLimit : until + chunk_bytes_;
      RangeScan scan = scan_range(scanner.log, from, until, give_up, scanner.cursor, {&budget_, &join_.wide_flag()},
                                  stop_, scanner.check);
      // What a scan that gave up read is never joined.
      if (whole || scan.how == RangeEnd::given_up ||
          (scan.how == RangeEnd::until && scan.end + kReadPast <= size)) {
        chunk.until = until;
        chunk.scan = std::move(scan);
        mark(chunk, ChunkState::scanned);
        return true;
      }
      budget_.give_back(static_cast<int64_t>(scan.records));
      want = std::max(want, size) * 2;
    }
  }

  void mark(Chunk& chunk, ChunkState state) {
    std::lock_guard<std::mutex> lock(mutex_);
    chunk.state = state;
  }

  // Joins the chunks scanned in a row from the next one on, unless another
  // thread is at it; a chunk this thread marks scanned while another joins is
  // taken either by that one or by this one's next look.
  void try_join(Scanner& scanner) {
    for (;;) {
      {
        std::unique_lock<std::mutex> join_lock(join_mutex_, std::try_to_lock);
        if (!join_lock.owns_lock()) return;
        join_ready(scanner);
      }
      std::lock_guard<std::mutex> lock(mutex_);
      if (!next_ready()) return;
    }
  }

  // Under mutex_. A join put off for a copy still being made waits for it to be
  // whole.
  bool next_ready() const {
    return !joined_all_ && !join_stopped_ && !abort_.load(std::memory_order_relaxed) && joined_ < chunks_.size() &&
           chunks_[joined_].state != ChunkState::pending && !(join_put_off_ && !source_.whole());
  }

  // Under join_mutex_.
  void join_ready(Scanner& scanner) {
    for (;;) {
      Chunk* chunk;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!next_ready()) return;
        join_put_off_ = false;
        chunk = &chunks_[joined_];
      }
      JoinStep step = join_chunk(*chunk, scanner);
      bool stop = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (step == JoinStep::put_off) {
          join_put_off_ = true;
          return;
        }
        ++joined_;
        joined_all_ = step == JoinStep::last || join_.failed();
        join_stopped_ = step == JoinStep::stopped;
        stop = joined_all_ || join_stopped_;
        changed_.notify_all();
      }
      if (stop) {
        stop_scans();
        return;
      }
    }
  }

  // `stopped`: the chunk's scan stopped short, and the rest of the log is
  // scanned at the end, on one thread.
  enum class JoinStep { joined, last, put_off, stopped };

  // Joins one chunk, scanning it again where its scan cannot be joined as it
  // stands. A log still being copied is scanned again only once it is whole,
  // as such a scan may read anywhere past the chunk.
  JoinStep join_chunk(Chunk& chunk, Scanner& scanner) {
    if (chunk.state == ChunkState::empty) return JoinStep::joined;
    const bool rescan = chunk.scan.from != join_.place() || chunk.scan.how == RangeEnd::given_up ||
                        join_.wants_records(chunk.scan);
    if (rescan) {
      if (growing_ && !source_.whole()) return JoinStep::put_off;
      budget_.give_back(static_cast<int64_t>(chunk.scan.records));
      chunk.scan = scan_range(scanner.log, join_.place(), chunk.until, kNoLimit, scanner.cursor, join_.records(),
                              abort_, scanner.check);
    }
    RangeEnd how = chunk.scan.how;
    join_.take(chunk.scan);
    switch (how) {
      case RangeEnd::until: return JoinStep::joined;
      case RangeEnd::end_of_log: return JoinStep::last;
      case RangeEnd::cancelled:
      case RangeEnd::given_up:  // not after a scan of the join's own
        break;
    }
    return JoinStep::stopped;
  }

  size_t chunks_for(int64_t size) const {
    return size > 0 ? static_cast<size_t>((size - 1) / chunk_bytes_ + 1) : 1;
  }

  // Chunk k, made where there is none yet: a deque, so that the chunks made
  // before stay where they are for the threads scanning them.
  Chunk& chunk(size_t k) {
    std::lock_guard<std::mutex> lock(mutex_);
    while (chunks_.size() <= k) chunks_.emplace_back();
    return chunks_[k];
  }

  void know_size() { size_ = source_.size(); }

  const LogSource& source_;
  const bool growing_;
  File log_;  // this thread's
  std::atomic<int64_t> size_{-1};  // the log's length, once known to every thread
  const int64_t chunk_bytes_;
  const size_t ahead_;
  std::unique_ptr<RecordArena> arena_;
  ArenaCursor cursor_{*arena_};  // this thread's
  std::atomic<size_t> next_{0};
  std::atomic<bool> stop_{false};   // the chunks' scans stop
  std::atomic<bool> abort_{false};  // so do the join's
  RecordBudget budget_{kRecordsMade};
  ScanJoin join_;

  // Guards the chunks' states, the join's progress and the threads' count.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Chunk> chunks_;
  size_t joined_ = 0;
  bool joined_all_ = false;
  bool join_stopped_ = false;
  bool join_put_off_ = false;
  unsigned finished_ = 0;
  // One thread joins at a time.
  std::mutex join_mutex_;
};

}  // namespace

ScanResult scan_chunks(LogSource& source, const ScanPlan& plan, File& scratch) {
  int64_t chunk_bytes = plan.chunk_bytes > 0 ? plan.chunk_bytes : kChunkBytes;
  unsigned threads = plan.threads > 0 ? plan.threads : usable_cpus();
  // A copy is scanned by the other threads while this one makes it.
  bool growing = source.grows() && threads > 1;
  if (growing) threads = std::min(threads, kThreadsWhileCopied);
  if (!growing) source.complete();
  ChunkCoordinator scan(source, growing, plan.threads == 1 ? kNoLimit : chunk_bytes, threads, scratch);
  if (!growing && !scan.open_here()) fatal_end(kLogNotFound);
  unsigned others = static_cast<unsigned>(std::min<size_t>(threads, scan.chunks())) - 1;

  // The other threads take no signal: this one checks them.
  std::vector<std::thread> helpers = start_helpers(others, [&scan](unsigned) { scan.work_elsewhere(); });

  bool opened = true;
  ScanResult result;
  try {
    if (growing) {
      source.complete();
      opened = scan.open_here();
    }
    if (opened) {
      scan.work_here();
      scan.wait_for(static_cast<unsigned>(helpers.size()));
      for (std::thread& helper : helpers) helper.join();
      helpers.clear();
      result = scan.finish();
    }
  } catch (...) {
    scan.cancel();
    for (std::thread& helper : helpers) helper.join();
    throw;
  }
  if (!opened) {
    scan.cancel();
    for (std::thread& helper : helpers) helper.join();
    fatal_end(kLogNotFound);
  }
  return result;
}
