#include "replies/quote.h"

#include <string>

#include "index/header_block.h"
#include "platform/file.h"
#include "settings/settings.h"
#include "text/screen_line_reader.h"

void write_quote(File& log, File& reply, int16_t lines) {
  const std::string quote = get_setting(setting::quote);
  HeaderBlock header = skip_header(log);
  // The count holds one line for the separator and each header line, "---"
  // included; a header that runs to the end of the log has no body, and the one
  // more here keeps the loop from writing anything then. Wider than the count,
  // so that a count of 32767 cannot wrap it.
  int counter = header.lines + (header.complete ? 1 : 2);
  ScreenLineReader reader;
  begin(reader);
  Piece piece;
  bool inside_line = false;  // a piece without its line feed was written last
  while (counter <= lines) {
    if (!read_screen_line(reader, log, piece)) break;  // the log shrank since indexing
    if (!piece.counts) {
      // The lone line feed that ends an 80-byte piece's line.
      reply.write(piece.text());
      inside_line = false;
      continue;
    }
    if (!inside_line) reply.write(quote);
    reply.write(piece.text());
    inside_line = !piece.text().ends_with('\n');
    ++counter;
  }
}
