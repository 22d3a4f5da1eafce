// CopyWriter makes the writes of a log's copy on a thread of its own, so that the
// thread that unpacks the log never waits for the file system: the pieces go
// over in a few buffers, each filled where it lies. Where no thread can be had,
// the writes are made at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CopyWriter {
 public:
  // Writes `fd` from its first byte; `wrote` is told of the bytes written so far
  // after each write, on the thread that made it.
  CopyWriter(int fd, std::function<void(int64_t)> wrote);
  ~CopyWriter() { finish(); }
  CopyWriter(const CopyWriter&) = delete;
  CopyWriter& operator=(const CopyWriter&) = delete;

  // The buffer to fill next; waits for one to come free, acting on the signals
  // meanwhile.
  unsigned char* room();
  // The first `n` bytes of the room are the copy's next.
  void put(size_t n);
  bool failed() const { return failed_.load(); }
  int64_t written() const { return written_.load(); }
  // Waits for every write; the bytes written.
  int64_t finish();

 private:
  static constexpr size_t kBuffers = 3;

  void write_buffers();
  void write(const unsigned char* bytes, size_t n);

  const int fd_;
  const std::function<void(int64_t)> wrote_;
  std::unique_ptr<unsigned char[]> buffers_[kBuffers];
  size_t lengths_[kBuffers] = {};
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t put_ = 0;   // buffers handed over
  size_t done_ = 0;  // buffers written
  bool ending_ = false;
  std::atomic<bool> failed_{false};
  std::atomic<int64_t> written_{0};
  std::thread thread_;
};
