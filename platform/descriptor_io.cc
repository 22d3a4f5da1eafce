/*
 * Thin wrappers over read, pread, write and pwrite that keep no state of their own; the readers
 * pass a short count straight back, and the writer alone loops over it.
 */
#include "platform/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

int64_t descriptor_read(int fd, void* out, size_t n) { return ::read(fd, out, n); }

int64_t descriptor_read_at(int fd, int64_t at, void* out, size_t n) {
  for (;;) {
    ssize_t got = ::pread(fd, out, n, at);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

bool descriptor_write_all(int fd, const void* bytes, size_t n, int64_t at) {
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    ssize_t done = at == kAtPosition ? ::write(fd, p, n) : ::pwrite(fd, p, n, at);
    if (done < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd ready{fd, POLLOUT, 0};
        ::poll(&ready, 1, -1);
        continue;
      }
      return false;
    }
    if (done == 0) return false;
    p += done;
    n -= static_cast<size_t>(done);
    // With kAtPosition the kernel moves the position itself; adding done = 4 to -1 would give 3
    // and send the rest through pwrite.
    if (at != kAtPosition) at += done;
  }
  return true;
}
