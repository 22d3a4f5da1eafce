#include "index/log_reader.h"

#include "index/body_count.h"
#include "index/log_format.h"
#include "text/screen_line_reader.h"

// A view of the buffer from the place at hand, as long as a longest line.
void LogReader::refresh() {
  if (check_) check_();
  settle();
  window_ = log_.window(kLongestLine + 2);
  window_ends_log_ = window_.size() < kLongestLine + 2;
  lines_ = PlainLines(window_);
}

// Hands the lines taken from the view back to the file, before the file itself
// reads on.
void LogReader::settle() {
  log_.skip(lines_.taken());
  window_at_ = log_.tell();
  window_ = {};
  window_ends_log_ = false;
  lines_ = PlainLines({});
}

bool LogReader::next_line(std::string_view& line) {
  PlainLine view;
  if (plain(view, kLineMax)) {
    lines_.take(view.raw);
    line = view.text;
    return true;
  }
  settle();
  size_t n = log_.read_line(buffer_, kLineMax);
  window_at_ = log_.tell();
  if (n == 0) return false;
  if (buffer_[n - 1] == '\n') --n;
  line = std::string_view(buffer_, n);
  line = line.substr(0, line.find('\0'));
  return true;
}

int64_t LogReader::count_body() {
  ScreenLineReader reader;
  begin(reader);
  int64_t count = 0;
  for (;;) {
    PlainLine line;
    if (plain(line, kLongestLine)) {
      if (reader.carried == 0) {
        BodyLines run = count_body_lines(lines_.rest(), reader);
        count += run.counted;
        lines_.take(run.taken);
        if (run.ended) return count;
        if (run.taken != 0) continue;
      }
      if (reader.carried == 0 && line.text.size() < kPieceWidth) {
        // One piece, the whole line: the common case.
        if (ends_body(line.text)) return count;
        if (piece_counts(line.text.empty(), reader.previous_length)) ++count;
        reader.previous_length = static_cast<uint16_t>(line.text.size() + 1);
        lines_.take(line.raw);
        continue;
      }
      bool ended = false;
      size_t at = cut_line(reader, line.text, [&](std::string_view text, bool counts, size_t) {
        if (ends_body(text)) return !(ended = true);
        if (counts) ++count;
        return true;
      });
      if (ended) {
        lines_.take(at);  // no CR stands inside the line: its bytes are bytes on disk
        return count;
      }
      lines_.take(line.raw);
      continue;
    }
    settle();
    Piece piece;
    int64_t at = log_.tell();
    bool got = read_screen_line(reader, log_, piece);
    if (got && ends_body(piece.text())) log_.seek(at);
    window_at_ = log_.tell();
    if (!got || ends_body(piece.text())) return count;
    if (piece.counts) ++count;
  }
}
