// The log read the plain way, for the fuzz targets to hold the scanner against:
// every line through File::read_line (255 bytes at most, a longer line in parts)
// and every body through read_screen_line, one piece after another, exactly as
// the log format is defined, with none of the scanner's hot-path shortcuts. The
// line rules themselves (separator, cancel marker, headers, address) are the
// scanner's own, since they are tested on their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReferenceArticle {
  int64_t offset = 0;  // of the separator line, on disk
  int16_t number = 0;
  // As the record's fields hold them: cut to fit, at a character boundary.
  std::string group, address, from, subject, message_id;
  int before_body = 0;     // the separator, each header line, and the "---" line
  bool complete = false;   // the header block ended at "---", not at the log's end
  int body = 0;            // counted screen lines of the body
  int64_t body_begin = 0;  // disk offsets of the body's first byte and of the
  int64_t body_end = 0;    // piece the body count stopped at (or the end)
  int lines() const { return before_body + body; }
};

std::vector<ReferenceArticle> reference_scan(const std::string& log_path);
