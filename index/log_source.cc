#include "index/log_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/file.h"

namespace {

// "gzipで圧縮されたログが壊れているか、途中で切れています。\n"
constexpr std::string_view kGzipBroken =
    "gzip\x82\xC5\x88\xB3\x8Fk\x82\xB3\x82\xEA\x82\xBD\x83\x8D\x83O\x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82"
    "\xE9\x82\xA9\x81" "A\x93r\x92\x86\x82\xC5\x90\xD8\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B\n";
// "ログの一時コピーを DIR に書き込めません。空き容量を確かめてください。\n"
constexpr std::string_view kCopyFailedBefore = "\x83\x8D\x83O\x82\xCC\x88\xEA\x8E\x9E\x83R\x83s\x81[\x82\xF0 ";
constexpr std::string_view kCopyFailedAfter =
    " \x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x81" "B\x8B\xF3\x82\xAB\x97" "e\x97\xCA\x82"
    "\xF0\x8Am\x82\xA9\x82\xDF\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\n";

constexpr size_t kChunk = 1 << 20;

// An open descriptor, closed by whoever holds it last, also when a signal's end
// unwinds the copy.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int from) : fd(from) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int release() {
    int kept = fd;
    fd = -1;
    return kept;
  }
};

bool is_gzip(const unsigned char* bytes, size_t n) { return n >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B; }

// The descriptor a name such as "/dev/stdin" or "/dev/fd/3" stands for, or -1.
int named_descriptor(std::string_view path) {
  if (path == "/dev/stdin") return 0;
  for (std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(folder)) continue;
    std::string_view digits = path.substr(folder.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
      return -1;
    }
    return std::stoi(std::string(digits));
  }
  return -1;
}

// Without waiting: a FIFO with no writer yet would keep a plain open() asleep
// where no signal can be acted on. Its reads then wait in the console's way.
int open_log(const std::string& path) {
  int named = named_descriptor(path);
  if (named >= 0) return ::fcntl(named, F_DUPFD_CLOEXEC, 0);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The stream, read in large pieces; a read error ends it as its end does.
struct Input {
  Descriptor log;
  std::unique_ptr<unsigned char[]> buffer = std::make_unique<unsigned char[]>(kChunk);
  size_t at = 0;
  size_t length = 0;
  bool ended = false;

  size_t left() const { return length - at; }

  // Reads until at least `want` bytes are at hand or the stream ends; says which.
  bool fill(size_t want) {
    if (at > 0) {
      std::memmove(buffer.get(), buffer.get() + at, left());
      length -= at;
      at = 0;
    }
    while (length < want && !ended) {
      // A FIFO reads as ended until its writer comes: wait for that first.
      console_wait_readable(log.fd);
      ssize_t got = ::read(log.fd, buffer.get() + length, kChunk - length);
      if (got > 0) {
        length += static_cast<size_t>(got);
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        ended = true;
      }
    }
    return length >= want;
  }
};

// The private copy: nothing in the directory names it, and only its owner may
// read it.
struct Copy {
  Descriptor file{-1};
  std::string directory;
  int64_t written = 0;
  int64_t limit = 0;

  [[noreturn]] void fail() const {
    console_write(kCopyFailedBefore);
    console_write_text(directory);
    fatal_end(kCopyFailedAfter);
  }

  void make() {
    const char* tmpdir = std::getenv("TMPDIR");
    directory = tmpdir && *tmpdir ? tmpdir : "/tmp";
    file.fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file.fd >= 0) return;
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = directory + "/zeb-log.XXXXXX";
    file.fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (file.fd < 0) fail();
    ::unlink(name.c_str());
  }

  // Appends what the limit leaves room for; false once the limit is reached.
  bool append(const unsigned char* bytes, size_t n) {
    bool room = static_cast<int64_t>(n) <= limit - written;
    if (!room) n = static_cast<size_t>(limit - written);
    while (n > 0) {
      ssize_t done = ::write(file.fd, bytes, n);
      if (done < 0 && errno == EINTR) {
        console_check_signals();
        continue;
      }
      if (done <= 0) fail();
      bytes += done;
      n -= static_cast<size_t>(done);
      written += done;
    }
    return room;
  }
};

// Gives whether the stream went on past the limit.
bool copy_plain(Input& in, Copy& copy) {
  for (;;) {
    if (in.left() == 0 && !in.fill(1)) return false;
    if (!copy.append(in.buffer.get() + in.at, in.left())) return true;
    in.at = in.length;
  }
}

// Every member of a gzip stream in turn, as gzip itself reads them; bytes after
// the last member that begin no other are left alone.
bool copy_gzip(Input& in, Copy& copy) {
  z_stream zs{};
  if (inflateInit2(&zs, 15 + 16) != Z_OK) fatal_end(kGzipBroken);
  auto out = std::make_unique<unsigned char[]>(kChunk);
  bool cut = false;
  for (;;) {
    if (in.left() == 0) in.fill(1);
    zs.next_in = in.buffer.get() + in.at;
    zs.avail_in = static_cast<uInt>(in.left());
    zs.next_out = out.get();
    zs.avail_out = kChunk;
    int result = inflate(&zs, Z_NO_FLUSH);
    in.at = in.length - zs.avail_in;
    if (!copy.append(out.get(), kChunk - zs.avail_out)) {
      cut = true;
      break;
    }
    // A megabyte of input may give a gigabyte of output: a signal is acted on
    // after each piece of it.
    console_check_signals();
    if (result == Z_STREAM_END) {
      if (!in.fill(2) || !is_gzip(in.buffer.get() + in.at, 2)) break;
      inflateReset(&zs);
      continue;
    }
    // No progress with nothing more to come: the stream was cut short.
    bool stuck = result == Z_BUF_ERROR && in.left() == 0 && in.ended;
    if ((result != Z_OK && result != Z_BUF_ERROR) || stuck) {
      inflateEnd(&zs);
      fatal_end(kGzipBroken);
    }
  }
  inflateEnd(&zs);
  return cut;
}

}  // namespace

LogSource::LogSource(const std::string& path, int64_t limit) {
  Input in{Descriptor(open_log(path))};
  if (in.log.fd < 0) fatal_end(kLogNotFound);
  struct stat st {};
  if (::fstat(in.log.fd, &st) != 0 || S_ISDIR(st.st_mode) || ::isatty(in.log.fd)) fatal_end(kLogNotFound);
  if (S_ISREG(st.st_mode)) {
    unsigned char magic[2];
    if (::pread(in.log.fd, magic, sizeof magic, 0) != 2 || !is_gzip(magic, 2)) {
      if (named_descriptor(path) >= 0) fd_ = in.log.release();
      else path_ = path;
      return;
    }
  }
  // A file-size limit met while copying must fail the write, not kill the program.
  FileLimitScope limit_fails_writes;
  Copy copy;
  copy.limit = limit;
  copy.make();
  in.fill(2);
  cut_ = is_gzip(in.buffer.get(), in.length) ? copy_gzip(in, copy) : copy_plain(in, copy);
  fd_ = copy.file.release();
  copied_ = true;
}

LogSource::~LogSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool LogSource::open(File& file) const { return fd_ >= 0 ? file.open_duplicate(fd_, "r") : file.open(path_, "r"); }

int64_t LogSource::size() const {
  struct stat st {};
  int known = fd_ >= 0 ? ::fstat(fd_, &st) : ::stat(path_.c_str(), &st);
  return known == 0 ? st.st_size : 0;
}
