/*
 * Refills one fixed buffer from a descriptor, sliding unread bytes to its front first.
 */
#include "logs/log_input.h"

#include <cerrno>
#include <cstring>

#include "platform/console.h"
#include "platform/descriptor.h"
#include "platform/descriptor_io.h"

LogInput::~LogInput() {
  if (fd_ >= 0) descriptor_close(fd_);
}

int LogInput::release() {
  int kept = fd_;
  // The destructor skips -1, so closing falls to the caller.
  fd_ = -1;
  return kept;
}

// `want` must not exceed kBuffer; earlier at() pointers go stale here.
bool LogInput::fill(size_t want) {
  if (at_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + at_, left());
    length_ -= at_;
    at_ = 0;
  }
  while (length_ < want && !ended_) {
    // A FIFO reads as ended until its writer comes: wait for that first.
    console_wait_readable(fd_);
    int64_t got = descriptor_read(fd_, buffer_.get() + length_, kBuffer - length_);
    if (got > 0) {
      length_ += static_cast<size_t>(got);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      // EINTR and EAGAIN go round to wait again instead.
      ended_ = true;
    }
  }
  return length_ >= want;
}
