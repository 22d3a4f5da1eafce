// LogReader reads the log for the scanner: its lines as the scanner takes them
// (at most 255 bytes, a longer line in parts, each as a C text without its line
// end) and the screen lines of a body. It looks at the lines where they lie in
// the log's buffer wherever the text allows (lines ending in a line feed, with no
// CR but before it and no 0x1A or NUL), and reads through the file's own line
// reads wherever it does not, so that both give the same lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file.h"
#include "index/plain_lines.h"

class LogReader {
 public:
  // Reads from the file's position on. `check`, where given, runs each time the
  // reader reads on in the file (at least once every 128 KiB, and for each line
  // or piece that it reads the slow way), so that a line of gigabytes still
  // takes the signals; it may throw to end the read.
  explicit LogReader(File& log, void (*check)() = nullptr) : log_(log), check_(check), window_at_(log.tell()) {}
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

  // The offset in the log, as it lies on disk, of the next line.
  int64_t tell() const { return window_at_ + static_cast<int64_t>(lines_.taken()); }
  // The next line; false at the end of the log.
  bool next_line(std::string_view& line);
  // The counted screen lines of a body from here on, cut by a fresh screen-line
  // reader, up to the end of the log or the first piece that begins with "=== ",
  // before which it stops.
  int64_t count_body();

 private:
  // The next plain line, with a fresh view of the buffer when the one at hand may
  // end inside it.
  // A line too long to be plain is read in pieces the slow way; the stretch
  // known to hold no line end spares each piece a new search of the buffer.
  bool plain(PlainLine& line, size_t max) {
    int64_t at = tell();
    if (at >= unbroken_from_ && unbroken_to_ - at >= static_cast<int64_t>(max)) {
      if (check_) check_();
      return false;
    }
    if (lines_.left() < max + 2 && !window_ends_log_) refresh();
    if (lines_.peek(line, max)) return true;
    unbroken_from_ = tell();
    unbroken_to_ = unbroken_from_ + static_cast<int64_t>(lines_.unbroken());
    return false;
  }
  void refresh();
  void settle();

  File& log_;
  void (*check_)();
  std::string_view window_;
  PlainLines lines_{{}};
  int64_t window_at_ = 0;
  bool window_ends_log_ = false;
  // Offsets in the log between which no byte ends or spoils a line.
  int64_t unbroken_from_ = 0;
  int64_t unbroken_to_ = 0;
  char buffer_[kLineMax + 1];
};
