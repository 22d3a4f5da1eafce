#include "screens/pager.h"

#include <string_view>

#include "index/header_block.h"
#include "index/log_format.h"
#include "platform/command.h"
#include "platform/console.h"
#include "platform/file.h"
#include "replies/compose_reply.h"
#include "terminal/terminal.h"
#include "settings/settings.h"
#include "text/screen_line_reader.h"

namespace {

// The article's count holds the separator and each header line once, however
// many rows they take, and the body as a reader begun fresh after "---" cuts
// it. The pager counts the same way, or it would stop before the article's last
// lines or run into the next article. A count that stopped at the most a record
// holds is read on to the body's end, where the scanner's count would have
// stopped.
struct Pager {
  const ArticleRecord& article;
  File& log;
  int header_lines = 0;  // what the count holds for the separator and the header
  ScreenLineReader reader;
  int64_t shown = 0;
  size_t header_left = 0;
  bool body_ended = false;  // read on, the body's end is at the page's end

  PageStart here() { return {log.tell(), reader.carried, reader.previous_length, shown, header_left}; }

  bool reading_on() const { return article.lines_at_most && shown >= article.lines; }

  bool complete() const {
    if (header_left != 0) return false;
    return article.lines_at_most ? body_ended : shown >= article.lines;
  }

  // Whether the piece after the page's last row ends the body: the page it
  // would begin would be empty. The reader is left where it was.
  bool body_ends_next() {
    PageStart mark = here();
    Piece piece;
    bool ends = !read_screen_line(reader, log, piece) || ends_body(piece.text());
    log.seek(mark.position);
    reader.carried = mark.carried;
    reader.previous_length = mark.previous_length;
    return ends;
  }

  void show(int row, const Piece& piece) {
    std::string_view text = piece.text();
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);  // a line feed on the last row would scroll
    move_cursor(row, 1);
    console_write_text(text);
  }

  void header_row(int row) {
    Piece piece;
    bool carried_in = reader.carried != 0;
    if (!read_screen_line(reader, log, piece, header_left)) {
      header_left = 0;  // the log was cut short since it was indexed
    } else {
      header_left -= reader.previous_length - (carried_in ? 1u : 0u);
      show(row, piece);
    }
    if (header_left == 0) {
      shown = static_cast<uint16_t>(header_lines);
      begin(reader);
    }
  }

  // The rows follow the window's height at every drawing, so a page drawn again
  // in a resized window ends elsewhere, and the next page begins after its last
  // row: no line is skipped or shown twice.
  void draw(const PageStart& start) {
    const int last = last_row();
    clear_screen();
    log.seek(start.position);
    reader.carried = start.carried;
    reader.previous_length = start.previous_length;
    shown = start.shown;
    header_left = start.header_left;
    body_ended = false;
    for (int row = 2; row <= last; ++row) {
      if (header_left > 0) {
        header_row(row);
        continue;
      }
      if (!article.lines_at_most && shown >= article.lines) break;
      Piece piece;
      const bool on = reading_on();
      if (!read_screen_line(reader, log, piece)) {
        body_ended = on;
        if (on) break;
        ++shown;  // a log cut short shows blank rows up to the count
        continue;
      }
      if (on && ends_body(piece.text())) {
        body_ended = true;
        break;
      }
      if (piece.counts) ++shown;
      show(row, piece);
    }
    if (!body_ended && header_left == 0 && reading_on()) body_ended = body_ends_next();
  }
};

}  // namespace

int show_article(const ArticleRecord& article, File& log) {
  log.seek(article.offset);
  HeaderBlock header = skip_header(log);
  Pager pager{article, log, header.lines, ScreenLineReader{}, 0, 0};
  PageStart start{article.offset, 0, 0, 0, header.bytes};
  RedrawScope redraws([&] { pager.draw(start); });
  redraws.draw();
  for (;;) {
    switch (read_key()) {
      case kEscape:
        return 0;
      case 'x':
      case '2':
      case kKeyPageDown:
        if (pager.complete()) return 0;
        start = pager.here();
        redraws.draw();
        break;
      case 'r':
        compose_reply(article, log, kReply);
        redraws.draw();
        break;
      case 'c':
        compose_reply(article, log, kFollowUp);
        redraws.draw();
        break;
      case 'p':
        run_command(get_setting(setting::edit_padfile));
        redraws.draw();
        break;
      default:
        break;
    }
  }
}
