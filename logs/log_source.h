// LogSource gives the phases a Shift-JIS log they can read by offset, as often as
// they like: the scanner once, the article list and the pager again at every
// entry. A regular Shift-JIS file is read where it lies, opened by its name at
// every entry. Anything else (a pipe, a FIFO, a device), a packed log
// (packed_log.h), file or stream, and a log in EUC-JP, ISO-2022-JP or UTF-8
// (log_code.h), is copied once into a private temporary file, unlinked as soon
// as it is made so that nothing is left behind whatever ends the program, and
// converted on the way into the Shift-JIS that the phases read. A copy, and a
// log named by a descriptor of this process ("/dev/stdin"), have no name to
// open: they are held open for the whole run, and the phases read them through
// descriptors of their own. The user's log is only ever read.
//
// The copy is made by complete(), on the thread that checks the signals, and a
// scan may follow it on other threads as it grows (wait_for_bytes). The code is
// told from the whole log: a stream's copy is first made as it comes, and
// converted into a second copy once its last byte says that it must be; a
// Shift-JIS log tells itself at its first kana, and its copy grows for the scan
// from then on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logs/log_code.h"
#include "logs/packed_log.h"

class File;
class LogInput;

// "ログファイルがみつかりません\n"
inline constexpr std::string_view kLogNotFound =
    "\x83\x8D\x83O\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x82\xDD\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// "WHAT DIR に書き込めません。空き容量を確かめてください。": the end of a program
// that could not write a file of its own whole into DIR (the disk is full, or a
// file-size limit was met), for the copy of the log and the index files alike.
[[noreturn]] void end_with_full_directory(std::string_view what, std::string_view directory);

// The copy could not be made: thrown by complete(), once whatever else runs has
// been stopped, end() ends the program with the message that says why.
struct LogCopyFailed {
  std::string directory;  // where the copy could not be written; empty: the packed log is broken,
  bool too_big = false;   // or, where this says so, needs more memory than its unpacking may take
  [[noreturn]] void end() const;
};

class LogSource {
 public:
  // Opens the log and tells how it is to be read. Ends the program through the
  // fatal path when the log cannot be opened or read, or a copy of it cannot be
  // begun.
  // "/dev/stdin" and "/dev/fd/N" (or "/proc/self/fd/N") name the descriptor
  // this process already has, which is read itself: reopening it through /proc
  // fails for a pipe of another user's, and without /proc. A terminal is no log:
  // it is where the keys come from. `code` forces the log's code, where the
  // settings say it.
  explicit LogSource(const std::string& path, std::optional<LogCode> code = std::nullopt);
  ~LogSource();
  LogSource(const LogSource&) = delete;
  LogSource& operator=(const LogSource&) = delete;

  // Makes the copy, where there is one to make, to its end; returns at once
  // where there is none or it is made. Throws LogCopyFailed when the packed log
  // is corrupt or cut short or needs more memory than kUnpackMemory, a log to
  // convert cannot be read, or the copy cannot be written, and EndRequest on a
  // terminating signal while a stream is awaited or copied.
  void complete();
  // complete() has a copy to make that a scan may follow as it grows; a log
  // converted from a file of its own is whole before it can be read.
  bool grows() const { return work_ == Work::copy; }
  // For a scan that follows the copy while another thread makes it: the bytes at
  // hand, once there are at least `want` or the copy is whole (or has failed),
  // or `cancel` is set; waits for that.
  int64_t wait_for_bytes(int64_t want, const std::atomic<bool>& cancel) const;
  bool whole() const;
  // Wakes the scans waiting for bytes, so that they see their `cancel` set.
  void wake() const;

  // Opens `file` in text mode on the log (or its copy), on a descriptor of its
  // own, from the first byte; false when that cannot be done (the log's name
  // leads nowhere now, or the system gives no more descriptors).
  bool open(File& file) const;
  // The bytes the phases read: the file's length, or the copy's so far.
  int64_t size() const;
  // The log is copied (a stream, packed, or in another code).
  bool copied() const { return copied_; }
  // The code the log was in; known once it is complete.
  LogCode code() const { return code_.value_or(LogCode::sjis); }

 private:
  enum class Work { none, copy, convert };

  void begin_copy();
  void copy();
  void convert(int from, int64_t size);
  void publish(int64_t bytes, bool whole);

  std::string path_;  // empty where the log is held open
  int fd_ = -1;       // the log, or its copy as the phases read it, once published
  bool copied_ = false;
  std::optional<LogCode> code_;  // forced, or told
  std::string copy_directory_;
  Work work_ = Work::none;
  Packing packing_ = Packing::none;
  std::unique_ptr<LogInput> input_;  // a stream or packed file to copy
  int convert_from_ = -1;            // a regular file to convert
  int64_t convert_size_ = 0;

  // The scans waiting for bytes, each woken alone once its bytes are at hand: a
  // wake costs the copy's thread its time.
  struct Waiter {
    int64_t want;
    std::condition_variable woken;
  };
  mutable std::mutex growth_mutex_;
  mutable std::vector<Waiter*> waiters_;
  int64_t at_hand_ = 0;
  bool whole_ = true;
};
