// LogSource gives the phases a log they can read by offset, as often as they
// like: the scanner once, the article list and the pager again at every entry. A
// regular file is read where it lies, opened by its name at every entry. Anything
// else (a pipe, a FIFO, a device) and a gzip-compressed log, file or stream, is
// copied once into a private temporary file, unlinked as soon as it is made so
// that nothing is left behind whatever ends the program. A copy, and a log named
// by a descriptor of this process ("/dev/stdin"), have no name to open: they are
// held open for the whole run, and the phases read them through descriptors of
// their own. The user's log is only ever read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class File;

// "ログファイルがみつかりません\n"
inline constexpr std::string_view kLogNotFound =
    "\x83\x8D\x83O\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x82\xDD\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// The index addresses the first 2 GiB of a log; a copy stops there.
inline constexpr int64_t kCopyLimit = int64_t{1} << 31;

class LogSource {
 public:
  // Ends the program through the fatal path when the log cannot be opened, when
  // a compressed log is corrupt or cut short, or when the copy cannot be
  // written. A terminating signal while a stream is awaited or copied ends it
  // too (EndRequest). "/dev/stdin" and "/dev/fd/N" (or "/proc/self/fd/N") name
  // the descriptor this process already has, which is read itself: reopening
  // it through /proc fails for a pipe of another user's, and without /proc. A
  // terminal is no log: it is where the keys come from. `limit` is for the
  // tests.
  explicit LogSource(const std::string& path, int64_t limit = kCopyLimit);
  ~LogSource();
  LogSource(const LogSource&) = delete;
  LogSource& operator=(const LogSource&) = delete;

  // Opens `file` in text mode on the log (or its copy), on a descriptor of its
  // own, from the first byte; false when that cannot be done (the log's name
  // leads nowhere now, or the system gives no more descriptors).
  bool open(File& file) const;
  // The bytes the phases read: the file's length, or the copy's.
  int64_t size() const;
  // The log was copied (a stream, or compressed).
  bool copied() const { return copied_; }
  // The copy stopped at the limit: the log goes on beyond what can be indexed.
  bool cut() const { return cut_; }

 private:
  std::string path_;  // empty where the log is held open
  int fd_ = -1;
  bool copied_ = false;
  bool cut_ = false;
};
