/*
 * Writes pieces to a descriptor on a helper thread while the caller fills the next buffer. The
 * caller repeats room(), fills what it gives, and put(), then calls finish() once. put_ less done_
 * is the number of buffers waiting, and each counter modulo kBuffers picks the slot. Without a
 * helper both stay put, and put() writes at once.
 */
#include "logs/copy_writer.h"

#include <chrono>
#include <vector>

#include "logs/packed_log.h"
#include "platform/console.h"
#include "platform/descriptor_io.h"
#include "platform/helper_threads.h"

CopyWriter::CopyWriter(int fd, std::function<void(int64_t)> wrote) : fd_(fd), wrote_(std::move(wrote)) {
  for (auto& buffer : buffers_) buffer = std::make_unique<unsigned char[]>(kUnpackedPiece);
  std::vector<std::thread> started = start_helpers(1, [this](unsigned) { write_buffers(); });
  if (!started.empty()) thread_ = std::move(started.front());
}

unsigned char* CopyWriter::room() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (put_ - done_ == kBuffers) {
    changed_.wait_for(lock, std::chrono::milliseconds(10));
    // Unlocked, so that the writer can hand back a buffer while the signals are checked.
    lock.unlock();
    console_check_signals();
    lock.lock();
  }
  return buffers_[put_ % kBuffers].get();
}

void CopyWriter::put(size_t n) {
  if (n == 0) return;
  if (!thread_.joinable()) {
    write(buffers_[put_ % kBuffers].get(), n);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lengths_[put_ % kBuffers] = n;
    ++put_;
  }
  changed_.notify_all();
}

int64_t CopyWriter::finish() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  return written_.load();
}

// The writer's thread: each buffer handed over, in turn, until finish().
void CopyWriter::write_buffers() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (done_ == put_ && !ending_) changed_.wait(lock);
    // Buffers still waiting when finish() sets ending_ are written first.
    if (done_ == put_) return;
    unsigned char* bytes = buffers_[done_ % kBuffers].get();
    size_t n = lengths_[done_ % kBuffers];
    lock.unlock();
    write(bytes, n);
    lock.lock();
    // Counted only after the write, or room() could give out a buffer still being written.
    ++done_;
    changed_.notify_all();
  }
}

void CopyWriter::write(const unsigned char* bytes, size_t n) {
  // After a failure later buffers are dropped but still counted done, so room() does not wait
  // forever.
  if (failed_.load()) return;
  if (!descriptor_write_all(fd_, bytes, n, written_.load())) {
    failed_ = true;
    return;
  }
  written_ += static_cast<int64_t>(n);
  wrote_(written_.load());
}
