// PlainLines finds the lines at the front of the log's raw bytes (as
// File::window() gives them) that LogReader may look at where they lie, on the
// scanner's hot path. A plain line ends with a line feed and holds no CR but one
// right before it, and no 0x1A or NUL: for it a text-mode read gives exactly its
// bytes and a line feed. The lines are found through bit masks of the bytes that
// end or spoil a line, 512 bytes at a time, since a log holds millions of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A plain line as the bytes hold it.
struct PlainLine {
  std::string_view text;  // without the line end
  size_t raw = 0;         // the line's bytes on disk, its line end included
};

class PlainLines {
 public:
  explicit PlainLines(std::string_view bytes) : bytes_(bytes) {}

  // The next line, when it is plain and File::read_line(out, max) would read it
  // whole (`max` counts its line feed, not its CR); false for any other line,
  // which the reader reads the slow way. Nothing is taken yet.
  bool peek(PlainLine& line, size_t max) {
    size_t stop = next_special(taken_);
    size_t n = stop - taken_;
    if (stop == bytes_.size() || n + 1 > max) return false;
    size_t raw = n + 1;
    char c = bytes_[stop];
    if (c == '\r') {
      if (stop + 1 >= bytes_.size() || bytes_[stop + 1] != '\n') return false;
      raw = n + 2;
    } else if (c != '\n') {
      return false;
    }
    line.text = std::string_view(bytes_.data() + taken_, n);
    line.raw = raw;
    return true;
  }
  void take(size_t raw) { taken_ += raw; }
  // The bytes from the front on before the next line feed, CR, 0x1A or NUL, or
  // before the end of the view when it holds none.
  size_t unbroken() { return next_special(taken_) - taken_; }
  // The bytes not yet taken.
  std::string_view rest() const { return bytes_.substr(taken_); }
  // Bytes taken so far, and left.
  size_t taken() const { return taken_; }
  size_t left() const { return bytes_.size() - taken_; }

 private:
  // Masks of 64 bytes each: enough for a header line or two, as the scanner's
  // body count takes the bytes between.
  static constexpr size_t kWords = 8;

  // The first line feed, CR, 0x1A or NUL at or after `from`, or the size.
  size_t next_special(size_t from) {
    for (;;) {
      if (from < masks_at_ || from - masks_at_ >= kWords * 64) {
        if (from >= bytes_.size()) return bytes_.size();
        fill_masks(from);
        continue;
      }
      size_t word = (from - masks_at_) / 64;
      uint64_t mask = masks_[word] & (~uint64_t{0} << (from % 64));
      while (mask == 0) {
        if (++word == kWords) break;
        mask = masks_[word];
      }
      if (mask != 0) {
        size_t at = masks_at_ + word * 64 + static_cast<size_t>(__builtin_ctzll(mask));
        return at < bytes_.size() ? at : bytes_.size();
      }
      from = masks_at_ + kWords * 64;
    }
  }
  void fill_masks(size_t from);

  std::string_view bytes_;
  size_t taken_ = 0;
  size_t masks_at_ = SIZE_MAX;  // offset of the bytes masks_[0] describes, a multiple of 64
  uint64_t masks_[kWords] = {};
};
