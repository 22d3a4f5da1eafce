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

#include "logs/log_source.h"
#include "index/record_bytes.h"
#include "index/scan_range.h"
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
// No article but the last takes fewer bytes than "=== <\n---\n".
constexpr int64_t kSmallestArticle = 10;
// How far past the place a chunk's scan ends it may have read: its file's buffer,
// and the look for the next chunk's first line. A scan of a log still being
// copied holds only where all of that was copied before it began.
constexpr int64_t kReadPast = 2 * static_cast<int64_t>(File::kBufferSize);

struct Chunk {
  bool scanned = false;
  bool empty = false;  // no line of the chunk begins with "=== "
  int64_t until = kNoLimit;
  RangeScan scan;
};

// The first place in [from, to) where a line begins with "=== ", or -1; `from` is
// past the log's first byte. Raw bytes, read a little at a time, as the place is
// usually near: a line that text mode would read so only after dropping a CR is
// not found, and the join then scans that stretch again. In a log of one long
// line the search runs to its end, `check` at every step.
int64_t first_body_end(const File& log, int64_t from, int64_t to, void (*check)()) {
  char bytes[8192];
  int64_t at = from - 1;  // the line feed before the line
  while (at + 1 < to) {
    check();
    size_t got = log.read_raw_at(at, bytes, sizeof bytes);
    if (got < kLineOfBodyEnd.size()) return -1;
    size_t hit = std::string_view(bytes, got).find(kLineOfBodyEnd);
    if (hit != std::string_view::npos) {
      int64_t line = at + static_cast<int64_t>(hit) + 1;
      return line < to ? line : -1;
    }
    at += static_cast<int64_t>(got - (kLineOfBodyEnd.size() - 1));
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

class ChunkCoordinator {
 public:
  // A log still being copied (`growing`) has chunks up to the limit of a copy
  // until its length is known.
  ChunkCoordinator(const LogSource& source, bool growing, int64_t chunk_bytes, unsigned threads)
      : source_(source), growing_(growing), chunk_bytes_(chunk_bytes),
        arena_(std::make_unique<RecordArena>(arena_records(growing ? kCopyLimit : source.size(), threads))) {
    if (!growing) know_size();
  }

  // The most chunks there may be, the number once the length is known.
  size_t chunks() const {
    int64_t size = size_.load();
    return chunks_for(size >= 0 ? size : kCopyLimit);
  }

  // The main thread's own reading of the log, opened once the log is whole.
  bool open_here() {
    know_size();
    return source_.open(log_);
  }

  // Takes chunks in log order until none is left; `on_this_thread` for the
  // thread that also checks the signals.
  void work(File& log, ArenaCursor& cursor, bool on_this_thread) {
    for (;;) {
      size_t k = next_.fetch_add(1, std::memory_order_relaxed);
      if (k >= chunks() || cancel_.load(std::memory_order_relaxed) || budget_.spent()) return;
      if (!scan_chunk(log, cursor, k, on_this_thread)) return;
    }
  }

  void work_here() { work(log_, cursor_, true); }

  void work_elsewhere() {
    File log;
    ArenaCursor cursor(*arena_);
    try {
      // A copy's descriptor is the log's once it has bytes to read.
      source_.wait_for_bytes(1, cancel_);
      if (source_.open(log)) work(log, cursor, false);
    } catch (const ScanStopped&) {
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ++finished_;
    done_.notify_all();
  }

  // Waits for `others` threads, checking the signals meanwhile.
  void wait_for(unsigned others) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (finished_ < others) {
      done_.wait_for(lock, std::chrono::milliseconds(10));
      lock.unlock();
      check_signals();
      lock.lock();
    }
    lock.unlock();
    // A helper that saw the program ending may have been the last to finish.
    check_signals();
  }

  void cancel() {
    cancel_.store(true);
    source_.wake();
  }

  // The chunks joined in log order, each scanned again where the one before did
  // not end at its beginning.
  ScanResult join() {
    ScanResult out;
    int64_t place = 0;
    for (size_t k = 0; k < chunks(); ++k) {
      Chunk& chunk = this->chunk(k);
      if (chunk.empty) continue;
      if (!chunk.scanned) return finish_from(place, k, out);
      if (chunk.scan.from != place || chunk.scan.how == RangeEnd::given_up) {
        budget_.give_back(chunk.scan.count);
        chunk.scan = scan_range(log_, place, chunk.until, kNoLimit, cursor_, budget_, cancel_, check_signals);
      }
      RangeScan& scan = chunk.scan;
      take(scan, out);
      switch (scan.how) {
        case RangeEnd::until:
          place = scan.end;
          continue;
        case RangeEnd::end_of_log:
          return done(out);
        case RangeEnd::beyond:
          out.partly = true;
          return done(out);
        case RangeEnd::budget:
        case RangeEnd::cancelled:
        case RangeEnd::given_up:  // not after a scan of the join's own
          if (out.articles.count == kMaxArticles) {
            out.partly = true;
            return done(out);
          }
          return finish_from(scan.end, k + 1, out);
      }
    }
    return done(out);
  }

 private:
  // Room for every record kept and as many again for chunks scanned twice, the
  // last block of each thread only partly used: beyond that, the heap.
  static size_t arena_records(int64_t size, unsigned threads) {
    size_t records = std::min<size_t>(kMaxArticles, static_cast<size_t>(size / kSmallestArticle) + 2);
    return 2 * records + threads * RecordArena::kBlockRecords;
  }

  // Scans chunk k; false when the log ends before it. A chunk of a log still
  // being copied is scanned once the copy reaches well past it, and again with
  // more at hand where its scan read near the copy's end, so that it reads
  // exactly what a scan of the whole copy reads.
  bool scan_chunk(File& log, ArenaCursor& cursor, size_t k, bool on_this_thread) {
    void (*check)() = on_this_thread ? check_signals : stop_if_ending;
    int64_t begin = static_cast<int64_t>(k) * chunk_bytes_;
    int64_t next = begin + chunk_bytes_;
    // Room past the chunk's end for its scan to end there and read on.
    int64_t want = growing_ ? next + 2 * kReadPast : 0;
    for (;;) {
      int64_t size = size_.load();
      bool whole = size >= 0;
      if (!whole) {
        size = source_.wait_for_bytes(want, cancel_);
        whole = source_.whole();
        if (whole) size = source_.size();
        if (cancel_.load(std::memory_order_relaxed)) return false;
      }
      if (whole && k >= chunks_for(size)) return false;
      Chunk& chunk = this->chunk(k);
      int64_t from = k == 0 ? 0 : first_body_end(log, begin, std::min(next, size), check);
      if (from < 0) {
        chunk.empty = true;
        return true;
      }
      chunk.until = kNoLimit;
      if (!whole || k + 1 < chunks_for(size)) {
        int64_t until = first_body_end(log, next, size, check);
        chunk.until = until < 0 ? kNoLimit : until;
      }
      // A chunk's scan that reads a header block on through the whole chunk after
      // the next one's first line gives up, and the join scans it again.
      int64_t give_up = chunk.until == kNoLimit ? kNoLimit : chunk.until + chunk_bytes_;
      chunk.scan = scan_range(log, from, chunk.until, give_up, cursor, budget_, cancel_, check);
      chunk.scanned = true;
      // What a scan that gave up read is never joined.
      if (whole || chunk.scan.how == RangeEnd::given_up ||
          (chunk.scan.how == RangeEnd::until && chunk.scan.end + kReadPast <= size)) {
        return true;
      }
      budget_.give_back(chunk.scan.count);
      chunk.scan = RangeScan{};
      chunk.scanned = false;
      want = std::max(want, size) * 2;
    }
  }

  size_t chunks_for(int64_t size) const {
    int64_t reach = std::min(size, kMaxOffset + 1);
    return reach > 0 ? static_cast<size_t>((reach - 1) / chunk_bytes_ + 1) : 1;
  }

  // Chunk k, made where there is none yet: a deque, so that the chunks made
  // before stay where they are for the threads scanning them.
  Chunk& chunk(size_t k) {
    std::lock_guard<std::mutex> lock(chunks_mutex_);
    if (chunks_.size() <= k) chunks_.resize(k + 1);
    return chunks_[k];
  }

  void know_size() { size_ = source_.size(); }

  void take(RangeScan& scan, ScanResult& out) {
    for (RecordRun run : scan.runs) {
      for (ArticleBytes& record : run) {
        put_u16(&record[ArticleRecord::kSeqAt], static_cast<uint16_t>(out.articles.count++));
      }
      out.articles.runs.push_back(run);
    }
    scan.runs.clear();
  }

  ScanResult done(ScanResult& out) {
    out.articles.arena = std::move(arena_);
    return std::move(out);
  }

  // The rest of the log on this thread alone, from `place`, where the chunks from
  // `k` on are of no use.
  ScanResult finish_from(int64_t place, size_t k, ScanResult& out) {
    for (; k < chunks(); ++k) {
      budget_.give_back(chunk(k).scan.count);
      chunk(k).scan = RangeScan{};
    }
    RangeScan scan = scan_range(log_, place, kNoLimit, kNoLimit, cursor_, budget_, cancel_, check_signals);
    take(scan, out);
    out.partly = scan.how == RangeEnd::beyond || scan.how == RangeEnd::budget;
    return done(out);
  }

  const LogSource& source_;
  const bool growing_;
  File log_;  // this thread's
  std::atomic<int64_t> size_{-1};  // the log's length, once known to every thread
  const int64_t chunk_bytes_;
  std::unique_ptr<RecordArena> arena_;
  ArenaCursor cursor_{*arena_};  // this thread's
  std::mutex chunks_mutex_;
  std::deque<Chunk> chunks_;
  std::atomic<size_t> next_{0};
  std::atomic<bool> cancel_{false};
  RecordBudget budget_{kMaxArticles};
  std::mutex mutex_;
  std::condition_variable done_;
  unsigned finished_ = 0;
};

}  // namespace

ScanResult scan_chunks(LogSource& source, const ScanPlan& plan) {
  int64_t chunk_bytes = plan.chunk_bytes > 0 ? plan.chunk_bytes : kChunkBytes;
  unsigned threads = plan.threads > 0 ? plan.threads : usable_cpus();
  // A copy is scanned by the other threads while this one makes it.
  bool growing = source.grows() && threads > 1;
  if (growing) threads = std::min(threads, kThreadsWhileCopied);
  if (!growing) source.complete();
  ChunkCoordinator scan(source, growing, threads > 1 ? chunk_bytes : kNoLimit, threads);
  if (!growing && !scan.open_here()) fatal_end(kLogNotFound);
  unsigned others = static_cast<unsigned>(std::min<size_t>(threads, scan.chunks())) - 1;

  // The other threads take no signal: this one checks them.
  std::vector<std::thread> helpers = start_helpers(others, [&scan](unsigned) { scan.work_elsewhere(); });

  bool opened = true;
  try {
    if (growing) {
      source.complete();
      opened = scan.open_here();
    }
    if (opened) {
      scan.work_here();
      scan.wait_for(static_cast<unsigned>(helpers.size()));
    }
  } catch (...) {
    scan.cancel();
    for (std::thread& helper : helpers) helper.join();
    throw;
  }
  if (!opened) scan.cancel();
  for (std::thread& helper : helpers) helper.join();
  if (!opened) fatal_end(kLogNotFound);
  return scan.join();
}
