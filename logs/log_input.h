// LogInput reads a log that is not read where it lies (a stream, or a packed
// file) from start to end in large pieces, for the copy that is made of it.
#pragma once

#include <cstddef>
#include <memory>

class LogInput {
 public:
  static constexpr size_t kBuffer = size_t{128} << 10;

  // Reads `fd`, which the input then owns.
  explicit LogInput(int fd) : fd_(fd) {}
  ~LogInput();
  LogInput(const LogInput&) = delete;
  LogInput& operator=(const LogInput&) = delete;

  int fd() const { return fd_; }
  // Gives the descriptor up, unread: for a file that is read where it lies.
  int release();

  // The bytes read and not yet taken.
  const unsigned char* at() const { return buffer_.get() + at_; }
  size_t left() const { return length_ - at_; }
  void take(size_t n) { at_ += n; }
  // The log has ended (or could not be read on); what is left is all there is.
  bool ended() const { return ended_; }

  // Reads until at least `want` bytes are at hand or the log ends; says which.
  // A stream that has no bytes yet is waited for, and a terminating signal
  // meanwhile ends the program (EndRequest).
  bool fill(size_t want);

 private:
  int fd_;
  std::unique_ptr<unsigned char[]> buffer_ = std::make_unique<unsigned char[]>(kBuffer);
  size_t at_ = 0;
  size_t length_ = 0;
  bool ended_ = false;
};
