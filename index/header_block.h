// The separator line and the header block of an article, read as the scanner
// reads them: lines of at most 255 bytes, a longer line in parts, up to and
// including the first part that begins with "---". Readers that must agree with
// the scanner's line count skip the same lines the same way.
#pragma once

#include <cstddef>

class File;

struct HeaderBlock {
  int lines = 0;       // lines read, the separator and the "---" line included
  size_t bytes = 0;    // bytes read, CR bytes not counted
  bool complete = false;  // ended at "---" rather than at the end of the log
};

// Reads from the log's position, which should be the article's separator line;
// leaves the log at the body's first line.
HeaderBlock skip_header(File& log);
