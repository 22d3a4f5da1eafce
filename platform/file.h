// File is one open file, read and written the DOS way. In text mode a read drops
// every CR byte and stops for good at a 0x1A byte, and a write turns each LF into
// CR LF; in binary mode bytes pass unchanged. Every position told or sought is a
// byte offset on disk, CR bytes included, so seeking back to a position taken
// before a line reads that line again.
//
// All reads and writes go through one large buffer of the file's own: the log is
// the hot path of indexing, and is never read byte by byte through the C library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// What an open refuses beyond what its mode does, for a path that others may have
// put something at: none of it by default.
struct OpenRules {
  bool no_follow = false;     // a symbolic link at the path is refused (ELOOP), never followed
  bool exclusive = false;     // with a "w" mode: only a file the open makes itself; EEXIST when
                              // anything, a link too, is there already
  bool regular_only = false;  // anything but a regular file is refused (EINVAL), without waiting
                              // for a FIFO's other end or a device
};

// The bound of the line reads of the log and of zeb.cfg: a line read holds at most
// this many bytes, one less than the 256-byte buffers they have always been read
// into, and a longer line is read in parts.
inline constexpr size_t kLineMax = 255;

class File {
 public:
  // The one buffer's size: no read takes in bytes further than this past the
  // position it starts at.
  static constexpr size_t kBufferSize = 128 * 1024;

  File() = default;
  ~File() { close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // The open file, its buffer and its position go along; the one moved from is
  // left closed.
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // Modes as in C: "r" and "rb" read an existing file; "r+" and "r+b" read and write
  // an existing file without emptying it; "w", "wb", "w+" and "w+b" create a file or
  // empty an existing one. A "b" makes the file binary. On failure errno says why.
  bool open(const std::string& path, const char* mode, const OpenRules& rules = {});
  // Opens a descriptor of its own on the file that `fd` is open on, from its
  // first byte, in a reading mode ("r", "rb"): for a file that has no path to
  // open it by, or whose path may lead elsewhere by now. `fd` stays open.
  bool open_duplicate(int fd, const char* mode);
  bool open_duplicate(const File& of, const char* mode) { return open_duplicate(of.fd_, mode); }

  // Makes `path` a file of this program's own, in a "w" mode, for a name in a
  // directory others may write: what stands there is never written through and
  // never waited on. A plain file of the user's own that has no other name is
  // emptied, as "w" would. Anything else (a symbolic link, wherever it leads; a
  // FIFO; a device; another user's file; a file with a second name) is removed
  // where the directory lets this user remove it, and the file is made in its
  // place, only by this open (O_EXCL). Either way only the user may read it
  // (0600), as it holds what was read from the user's files. A directory, or
  // what may not be removed, stays as it was and the open fails: errno EISDIR,
  // EPERM, EACCES.
  bool create_own(const std::string& path, const char* mode);
  // Whether `path`, a link there not followed, names the very file this one is
  // open on: not so once another file has taken the name.
  bool named_by(const std::string& path) const;

  // Writes out what is buffered and closes. False when any write since the open
  // did not reach the disk; closing a file that is not open gives true.
  bool close();

  // Bounded line read: takes up to `max` bytes, stopping after a line feed, which
  // stays in `out`. A longer line is read in several parts. Gives the number of
  // bytes taken; 0 means the end of the file (or a read error, which ends reading).
  size_t read_line(char* out, size_t max);

  // The hot path's view of the file: the bytes from the position on as they lie
  // on disk, CR and 0x1A bytes included, at least `want` of them unless the file
  // ends first (at most the buffer's size); empty at the end. skip(n) takes n.
  std::string_view window(size_t want);
  void skip(size_t n) { cursor_ += n; }
  // Where reading is expected to stop: the buffer then fills no further than a
  // little past `offset`, and beyond it a little at a time, so that a reader of
  // one stretch of a file does not read the next stretch too. INT64_MAX for none.
  void expect_end(int64_t offset) { expected_end_ = offset; }

  // Reads up to `n` bytes (text rules apply in text mode); 0 at the end.
  size_t read(void* out, size_t n);
  // Up to `n` bytes from offset `at` as they lie on disk, past the buffer and the
  // text rules, the position unmoved: for a look ahead. 0 at the end or on error.
  size_t read_raw_at(int64_t at, void* out, size_t n) const;

  // False once a write has failed; a failed write stays failed until close.
  bool write(const void* data, size_t n);
  bool write(std::string_view text) { return write(text.data(), text.size()); }
  // Writes the pieces one after another, handing the system many at once: for a
  // binary file made of records gathered from all over memory.
  bool write_pieces(const std::string_view* pieces, size_t n);

  int64_t tell() const;
  bool seek(int64_t offset);
  // Text files end at the first 0x1A among their last 128 bytes, else at their
  // length; binary files at their length.
  bool seek_end();
  // Sets aside `length` bytes on disk for a file about to be written whole, so
  // that writes scattered over it cost less; the file takes that length at once.
  // A file system that cannot do so writes as usual.
  void reserve(int64_t length);
  // Writes out what is buffered and cuts the file to `length` bytes.
  bool truncate(int64_t length);
  bool flush();

 private:
  // A descriptor just opened becomes the file's, read from its first byte.
  void adopt(int fd, const char* mode);
  bool refill();
  size_t read_size(int64_t at, size_t room, size_t need) const;
  size_t take(char* out, size_t max, bool stop_after_lf);
  bool put(const char* data, size_t n);

  enum class State { idle, reading, writing };

  int fd_ = -1;
  bool text_ = false;
  bool failed_ = false;
  State state_ = State::idle;
  std::unique_ptr<char[]> buffer_;
  int64_t base_ = 0;  // disk offset of buffer_[0], or of the next write
  size_t length_ = 0;  // bytes valid in buffer_ (reading) or waiting (writing)
  size_t cursor_ = 0;  // next unread byte in buffer_ while reading
  int64_t expected_end_ = INT64_MAX;
};
