#include "platform/file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "platform/descriptor.h"
#include "platform/descriptor_io.h"

namespace {

constexpr char kCr = '\r';
constexpr char kEof = 0x1A;

}  // namespace

File::File(File&& other) noexcept { *this = std::move(other); }

File& File::operator=(File&& other) noexcept {
  if (this == &other) return *this;
  close();
  fd_ = std::exchange(other.fd_, -1);
  text_ = other.text_;
  failed_ = other.failed_;
  state_ = std::exchange(other.state_, State::idle);
  buffer_ = std::move(other.buffer_);
  base_ = std::exchange(other.base_, 0);
  length_ = std::exchange(other.length_, 0);
  cursor_ = std::exchange(other.cursor_, 0);
  expected_end_ = std::exchange(other.expected_end_, INT64_MAX);
  return *this;
}

// The old file is closed first, so a refused mode or a failed open leaves the object closed. Mode
// w empties an existing file, unless rules.exclusive makes the open fail instead.
bool File::open(const std::string& path, const char* mode, const OpenRules& rules) {
  close();
  bool plus = std::strchr(mode, '+') != nullptr;
  int flags = 0;
  switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | (rules.exclusive ? O_EXCL : 0); break;
    default: return false;
  }
  if (rules.no_follow) flags |= O_NOFOLLOW;
  // The open of a FIFO waits for its other end, and no signal ends that wait;
  // not waiting, the check below sees it for what it is. A regular file's reads
  // and writes take no notice of the flag.
  if (rules.regular_only) flags |= O_NONBLOCK;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  const bool directory = known && S_ISDIR(st.st_mode);
  // A directory opens for reading without complaint, so it is refused here. When fstat fails, only
  // regular_only refuses the file.
  if (directory || (rules.regular_only && !(known && S_ISREG(st.st_mode)))) {
    ::close(fd);
    // Set after the close, which could overwrite errno.
    errno = directory ? EISDIR : EINVAL;
    return false;
  }
  adopt(fd, mode);
  return true;
}

bool File::open_duplicate(int from, const char* mode) {
  close();
  if (mode[0] != 'r' || std::strchr(mode, '+') != nullptr) return false;
  int fd = descriptor_duplicate(from);
  if (fd < 0) return false;
  adopt(fd, mode);
  return true;
}

namespace {

// What zeb makes for itself holds what it read from the user's log: in a
// directory others share, only the user reads it.
constexpr mode_t kOwnMode = 0600;

// The user's own plain file at `path`, as lstat saw it in `named`, opened to be
// emptied: never through a link, never waiting, and only while it is still that
// one file with no other name. -1 otherwise.

int open_own_file(const std::string& path, int access, const struct stat& named) {
  int fd = ::open(path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != named.st_dev || st.st_ino != named.st_ino ||
      st.st_uid != ::geteuid() || st.st_nlink != 1 || ftruncate(fd, 0) != 0 || fchmod(fd, kOwnMode) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool File::create_own(const std::string& path, const char* mode) {
  close();
  if (mode[0] != 'w') {
    errno = EINVAL;
    return false;
  }
  const int access = std::strchr(mode, '+') != nullptr ? O_RDWR : O_WRONLY;
  // Each round makes the file, takes the user's own, or removes what stood in
  // the way; a name that keeps changing under us is given up after a few.
  for (int round = 0; round < 8; ++round) {
    // O_EXCL fails on a link too, wherever it leads, and on a FIFO without waiting.
    int fd = ::open(path.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnMode);
    if (fd >= 0) {
      adopt(fd, mode);
      return true;
    }
    if (errno == EINTR) continue;
    if (errno != EEXIST) return false;
    struct stat named;
    if (::lstat(path.c_str(), &named) != 0) {
      if (errno == ENOENT) continue;  // gone meanwhile
      return false;
    }
    if (S_ISDIR(named.st_mode)) {
      errno = EISDIR;
      return false;
    }
    // In a directory that takes no new name, the user's own file is all there is.
    if (S_ISREG(named.st_mode) && named.st_uid == ::geteuid() && named.st_nlink == 1) {
      fd = open_own_file(path, access, named);
      if (fd >= 0) {
        adopt(fd, mode);
        return true;
      }
    }
    // In a directory with the sticky bit, as /tmp has, only what is this user's
    // own may be removed: the system says EPERM for the rest.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  }
  errno = EEXIST;
  return false;
}

bool File::named_by(const std::string& path) const {
  struct stat held;
  struct stat named;
  return fd_ >= 0 && fstat(fd_, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

void File::adopt(int fd, const char* mode) {
  fd_ = fd;
  text_ = std::strchr(mode, 'b') == nullptr;
  failed_ = false;
  state_ = State::idle;
  if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
  base_ = 0;
  length_ = 0;
  cursor_ = 0;
}

bool File::close() {
  if (fd_ < 0) return true;
  bool ok = flush() && !failed_;
  // Linux has released the descriptor even when close reports EINTR. It is not closed again after
  // an error, since the number may already belong to another file.
  if (::close(fd_) != 0 && errno != EINTR) ok = false;
  fd_ = -1;
  state_ = State::idle;
  return ok;
}

bool File::flush() {
  if (state_ != State::writing) return !failed_;
  if (!failed_ && length_ > 0 && !descriptor_write_all(fd_, buffer_.get(), length_, base_)) failed_ = true;
  base_ += static_cast<int64_t>(length_);
  length_ = 0;
  state_ = State::idle;
  return !failed_;
}

int64_t File::tell() const {
  // Offsets count raw file bytes, CR included: with base_ 4096 and cursor_ 10, the position is
  // 4106.
  if (state_ == State::reading) return base_ + static_cast<int64_t>(cursor_);
  return base_ + static_cast<int64_t>(length_);
}

bool File::seek(int64_t offset) {
  if (fd_ < 0 || offset < 0) return false;
  // A target inside the buffer costs no system call. The end counts as inside: with base_ 100 and
  // length_ 50, offset 150 sets cursor_ to 50 and the next read refills.
  if (state_ == State::reading && offset >= base_ &&
      offset <= base_ + static_cast<int64_t>(length_)) {
    cursor_ = static_cast<size_t>(offset - base_);
    return true;
  }
  flush();
  state_ = State::idle;
  base_ = offset;
  length_ = 0;
  cursor_ = 0;
  return true;
}

bool File::seek_end() {
  if (fd_ < 0) return false;
  flush();
  struct stat st;
  if (fstat(fd_, &st) != 0) return false;
  int64_t end = st.st_size;
  if (text_) {
    char tail[128];
    size_t n = static_cast<size_t>(end < 128 ? end : 128);
    int64_t got = descriptor_read_at(fd_, end - static_cast<int64_t>(n), tail, n);
    if (got == static_cast<int64_t>(n)) {
      const void* eof = std::memchr(tail, kEof, n);
      if (eof) end -= static_cast<int64_t>(n) - (static_cast<const char*>(eof) - tail);
    }
  }
  state_ = State::idle;
  base_ = end;
  length_ = 0;
  cursor_ = 0;
  return true;
}

void File::reserve(int64_t length) {
  // Mode 0 also raises the file size to `length`, so seek_end would land there until a truncate. A
  // refusal is ignored: later writes then allocate their own space.
  if (fd_ >= 0 && length > 0) ::fallocate(fd_, 0, 0, length);
}

bool File::truncate(int64_t length) {
  if (fd_ < 0) return false;
  flush();
  state_ = State::idle;
  length_ = 0;
  cursor_ = 0;
  // A position beyond the cut moves back to it, or the next write would leave a gap of zeros.
  if (base_ > length) base_ = length;
  return ftruncate(fd_, length) == 0;
}

// How much of `room` to read at `at`: all of it, but no further than a step
// past the expected end, and never less than `need`. The steps grow with the
// distance read past it, so that a reader who goes on far past it (an article
// of gigabytes) soon reads in whole buffers again.
size_t File::read_size(int64_t at, size_t room, size_t need) const {
  constexpr int64_t kStepPastEnd = 16 * 1024;
  int64_t ahead = expected_end_ > at ? expected_end_ - at : 0;
  int64_t past = at > expected_end_ ? at - expected_end_ : 0;
  int64_t step = kStepPastEnd + past;
  if (ahead >= static_cast<int64_t>(room) - step) return room;
  return std::min(room, std::max(need, static_cast<size_t>(ahead + step)));
}

// Moves the buffer on to the bytes after the ones it holds.
bool File::refill() {
  if (state_ != State::reading) {
    flush();
    state_ = State::reading;
    length_ = 0;
    cursor_ = 0;
  }
  base_ += static_cast<int64_t>(length_);
  length_ = 0;
  cursor_ = 0;
  int64_t got = descriptor_read_at(fd_, base_, buffer_.get(), read_size(base_, kBufferSize, 1));
  if (got <= 0) return false;
  length_ = static_cast<size_t>(got);
  return true;
}

std::string_view File::window(size_t want) {
  if (fd_ < 0) return {};
  if (state_ != State::reading || cursor_ == length_) {
    if (!refill()) return {};
  }
  if (want > kBufferSize) want = kBufferSize;
  if (length_ - cursor_ < want) {
    // The unread bytes move to the front and more are read after them.
    std::memmove(buffer_.get(), buffer_.get() + cursor_, length_ - cursor_);
    base_ += static_cast<int64_t>(cursor_);
    length_ -= cursor_;
    cursor_ = 0;
    int64_t at = base_ + static_cast<int64_t>(length_);
    int64_t got = descriptor_read_at(fd_, at, buffer_.get() + length_, read_size(at, kBufferSize - length_, want - length_));
    if (got > 0) length_ += static_cast<size_t>(got);
  }
  return std::string_view(buffer_.get() + cursor_, length_ - cursor_);
}

// `max` counts bytes delivered, not bytes read, and no terminating NUL is added. A line longer
// than `max` comes out over several calls.
size_t File::take(char* out, size_t max, bool stop_after_lf) {
  if (fd_ < 0) return 0;
  size_t taken = 0;
  while (taken < max) {
    if (state_ != State::reading || cursor_ == length_) {
      if (!refill()) break;
    }
    const char* from = buffer_.get() + cursor_;
    size_t span = length_ - cursor_;
    if (span > max - taken) span = max - taken;
    if (!text_) {
      std::memcpy(out + taken, from, span);
      taken += span;
      cursor_ += span;
      continue;
    }
    // Text mode: the span ends after a line feed or before the end-of-file byte;
    // CR bytes inside it are dropped, and the loop then takes more to make up for them.
    bool line_done = false;
    if (stop_after_lf) {
      if (const void* lf = std::memchr(from, '\n', span)) {
        span = static_cast<size_t>(static_cast<const char*>(lf) - from) + 1;
        line_done = true;
      }
    }
    // Searched after the line feed has cut the span, so whichever comes first wins. cursor_ stops
    // on the mark itself, so later reads give 0 until a seek moves past it.
    if (const void* eof = std::memchr(from, kEof, span)) {
      span = static_cast<size_t>(static_cast<const char*>(eof) - from);
      line_done = true;
    }
    const char* end = from + span;
    const char* p = from;
    // For "ab\r\n" this copies "ab", then the line feed: three bytes delivered while cursor_ moves
    // by four.
    while (p < end) {
      const char* cr = static_cast<const char*>(std::memchr(p, kCr, static_cast<size_t>(end - p)));
      const char* stop = cr ? cr : end;
      size_t n = static_cast<size_t>(stop - p);
      std::memcpy(out + taken, p, n);
      taken += n;
      p = cr ? cr + 1 : end;
    }
    cursor_ += span;
    if (line_done) break;
  }
  return taken;
}

size_t File::read_line(char* out, size_t max) { return take(out, max, true); }

size_t File::read(void* out, size_t n) { return take(static_cast<char*>(out), n, false); }

size_t File::read_raw_at(int64_t at, void* out, size_t n) const {
  if (fd_ < 0 || at < 0) return 0;
  int64_t got = descriptor_read_at(fd_, at, out, n);
  return got > 0 ? static_cast<size_t>(got) : 0;
}

// True means the bytes were accepted, perhaps only into the buffer; a later flush or close tells
// whether they reached the file.
bool File::write(const void* data, size_t n) {
  if (fd_ < 0 || failed_) return false;
  const char* p = static_cast<const char*>(data);
  const char* end = p + n;
  if (!text_) return put(p, n);
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = lf ? lf : end;
    if (!put(p, static_cast<size_t>(stop - p))) return false;
    if (!lf) break;
    if (!put("\r\n", 2)) return false;
    p = lf + 1;
  }
  return true;
}

bool File::write_pieces(const std::string_view* pieces, size_t n) {
  if (fd_ < 0 || failed_) return false;
  if (text_) {
    for (size_t i = 0; i < n; ++i) {
      if (!write(pieces[i])) return false;
    }
    return true;
  }
  int64_t at = tell();
  // Earlier buffered bytes go out first, because the pieces bypass the buffer.
  if (!flush()) return false;
  state_ = State::writing;
  base_ = at;
  constexpr size_t kBatch = 1024;  // IOV_MAX on Linux
  iovec batch[kBatch];
  size_t next = 0;
  while (next < n && !failed_) {
    size_t count = 0;
    size_t bytes = 0;
    for (; next < n && count < kBatch; ++next) {
      // Empty pieces are left out, so a batch with nothing to write skips pwritev, whose zero
      // result would count as a failure.
      if (pieces[next].empty()) continue;
      batch[count++] = {const_cast<char*>(pieces[next].data()), pieces[next].size()};
      bytes += pieces[next].size();
    }
    iovec* first = batch;
    while (bytes > 0) {
      ssize_t done = pwritev(fd_, first, static_cast<int>(count), base_);
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) {
        failed_ = true;
        break;
      }
      base_ += done;
      bytes -= static_cast<size_t>(done);
      // A short write: go on from the first byte not written.
      size_t left = static_cast<size_t>(done);
      // For pieces of 10 and 20 bytes with 15 written, the first is passed over and the second
      // goes on at its byte 5 with 15 left.
      while (count > 0 && left >= first->iov_len) {
        left -= first->iov_len;
        ++first;
        --count;
      }
      if (count > 0) {
        first->iov_base = static_cast<char*>(first->iov_base) + left;
        first->iov_len -= left;
      }
    }
  }
  return !failed_;
}

// Appends bytes as they stand to the write buffer, writing it out when full.
bool File::put(const char* data, size_t n) {
  if (state_ != State::writing) {
    int64_t at = tell();
    state_ = State::writing;
    base_ = at;
    length_ = 0;
    cursor_ = 0;
  }
  while (n > 0) {
    if (length_ == kBufferSize) {
      if (!descriptor_write_all(fd_, buffer_.get(), length_, base_)) failed_ = true;
      base_ += static_cast<int64_t>(length_);
      length_ = 0;
      if (failed_) return false;
    }
    size_t room = kBufferSize - length_;
    size_t k = n < room ? n : room;
    std::memcpy(buffer_.get() + length_, data, k);
    length_ += k;
    data += k;
    n -= k;
  }
  return true;
}
