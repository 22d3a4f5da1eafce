// write_quote copies the body of the article being answered into the reply file,
// the quote text (the "quote" setting) before each screen line, so that the
// editor opens on a quoted copy. The body is cut and counted by the same
// screen-line reader the scanner counted it with, so exactly the article's
// counted lines are written.
#pragma once

#include <cstdint>

class File;

// The log stands at the article's separator line, and is left after the last
// piece read. `lines` is the article's count from the index; `lines_at_most`, it
// stopped at the most a record holds, and the body is quoted on to its end. A
// text line longer than a screen row stays one quoted line: its later pieces
// carry no quote text. Nothing is added: the reply file gets the article's own
// line feeds only. False once a write to the reply file has failed (a full
// disk): the quote stops there.
bool write_quote(File& log, File& reply, int64_t lines, bool lines_at_most);
