// LogSource gives the phases a log they can read by offset, as often as they
// like: the scanner once, the article list and the pager again at every entry. A
// regular file is read where it lies. Anything else (a pipe, a FIFO, a device)
// and a gzip-compressed log, file or stream, is copied once into a private
// temporary file, unlinked as soon as it is made so that nothing is left behind
// whatever ends the program, and the phases open that copy through its
// descriptor. The user's log is only ever read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
  // too (EndRequest). `limit` is for the tests.
  explicit LogSource(const std::string& path, int64_t limit = kCopyLimit);
  ~LogSource();
  LogSource(const LogSource&) = delete;
  LogSource& operator=(const LogSource&) = delete;

  // The path the phases open: the log's own, or the copy's.
  const std::string& path() const { return path_; }
  // The copy stopped at the limit: the log goes on beyond what can be indexed.
  bool cut() const { return cut_; }

 private:
  std::string path_;
  int copy_ = -1;
  bool cut_ = false;
};
