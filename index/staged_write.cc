#include "index/staged_write.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/file.h"
#include "platform/helper_threads.h"

namespace {

constexpr size_t kRecord = ArticleRecord::kSize;
constexpr size_t kBufferRecords = (size_t{512} << 10) / kRecord;  // about 512 KiB
constexpr size_t kBuffers = 3;

struct Stage {
  std::unique_ptr<unsigned char[]> bytes{new unsigned char[kBufferRecords * kRecord]};
  size_t records = 0;
  bool full = false;
};

// Copies the next records of `order` from `from` on into the stage; gives where
// the next stage begins.
size_t fill(Stage& stage, const std::vector<const ArticleBytes*>& order, size_t from) {
  size_t n = std::min(kBufferRecords, order.size() - from);
  unsigned char* to = stage.bytes.get();
  // The records lie anywhere in 26 MB: each is asked for, all its cache lines,
  // well before it is copied.
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < n; ++i) {
    if (from + i + kAhead < order.size()) {
      const unsigned char* ahead = order[from + i + kAhead]->data();
      for (size_t line = 0; line < kRecord; line += 64) __builtin_prefetch(ahead + line);
    }
    std::memcpy(to + i * kRecord, order[from + i]->data(), kRecord);
  }
  stage.records = n;
  return from + n;
}

// The records as pieces where they lie, for the system to gather.
bool write_pieces(File& out, const std::vector<const ArticleBytes*>& order) {
  std::vector<std::string_view> pieces;
  pieces.reserve(order.size());
  for (const ArticleBytes* record : order) pieces.emplace_back(reinterpret_cast<const char*>(record->data()), kRecord);
  return out.write_pieces(pieces.data(), pieces.size());
}

bool write_out(File& out, const Stage& stage) {
  std::string_view bytes(reinterpret_cast<const char*>(stage.bytes.get()), stage.records * kRecord);
  return out.write_pieces(&bytes, 1);
}

}  // namespace

bool write_staged(File& out, const std::vector<const ArticleBytes*>& order) {
  // Few records, or no second core to copy them: the system gathers the pieces.
  if (order.size() <= kBufferRecords || usable_cpus() < 2) return write_pieces(out, order);

  std::array<Stage, kBuffers> stages;
  std::mutex mutex;
  std::condition_variable changed;
  bool stop = false;
  std::vector<std::thread> copier = start_helpers(1, [&](unsigned) {
    size_t next = 0;
    for (size_t k = 0; next < order.size(); k = (k + 1) % kBuffers) {
      Stage& stage = stages[k];
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return !stage.full || stop; });
        if (stop) return;
      }
      next = fill(stage, order, next);
      std::lock_guard<std::mutex> lock(mutex);
      stage.full = true;
      changed.notify_all();
    }
  });
  if (copier.empty()) return write_pieces(out, order);

  bool ok = true;
  size_t written = 0;
  for (size_t k = 0; written < order.size() && ok; k = (k + 1) % kBuffers) {
    Stage& stage = stages[k];
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return stage.full; });
    }
    ok = write_out(out, stage);
    written += stage.records;
    std::lock_guard<std::mutex> lock(mutex);
    stage.full = false;
    changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
    changed.notify_all();
  }
  copier.front().join();
  return ok;
}
