#include "replies/quote.h"

#include <string>

#include "index/header_block.h"
#include "index/log_format.h"
#include "platform/file.h"
#include "settings/settings.h"
#include "text/screen_line_reader.h"

bool write_quote(File& log, File& reply, int64_t lines, bool lines_at_most) {
  const std::string quote = get_setting(setting::quote);
  HeaderBlock header = skip_header(log);
  // The count holds one line for the separator and each header line, "---"
  // included; a header that runs to the end of the log has no body, and the one
  // more here keeps the loop from writing anything then.
  int64_t counter = header.lines + (header.complete ? 1 : 2);
  ScreenLineReader reader;
  begin(reader);
  Piece piece;
  bool inside_line = false;  // a piece without its line feed was written last
  while (counter <= lines || (lines_at_most && header.complete)) {
    if (!read_screen_line(reader, log, piece)) break;  // the log shrank since indexing
    // Read on past a count that stopped at its most: to the body's end.
    if (counter > lines && ends_body(piece.text())) break;
    if (!piece.counts) {
      // The lone line feed that ends an 80-byte piece's line.
      if (!reply.write(piece.text())) return false;
      inside_line = false;
      continue;
    }
    if (!inside_line && !reply.write(quote)) return false;
    if (!reply.write(piece.text())) return false;
    inside_line = !piece.text().ends_with('\n');
    ++counter;
  }
  return true;
}
