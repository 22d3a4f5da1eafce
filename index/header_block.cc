/*
 * Reads lines until one begins with "---"; a read of zero bytes ends the loop too, with `complete`
 * still false.
 */
#include "index/header_block.h"

#include <string_view>

#include "index/log_format.h"
#include "platform/file.h"

HeaderBlock skip_header(File& log) {
  HeaderBlock block;
  char line[kLineMax + 1];
  while (size_t n = log.read_line(line, kLineMax)) {
    ++block.lines;
    block.bytes += n;
    if (ends_header(std::string_view(line, n))) {
      block.complete = true;
      break;
    }
  }
  return block;
}
