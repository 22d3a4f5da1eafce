/*
 * Takes one header block line by line, matching each line's prefix to a place and size in the
 * record, and reports whether the article stays.
 */
#include "index/header_fields.h"

#include <cstring>
#include <string_view>

#include "index/log_format.h"
#include "index/log_reader.h"
#include "index/record_bytes.h"

HeaderRead read_header_fields(LogReader& reader, int64_t give_up, ArticleBytes* record, int64_t& lines) {
  std::string_view line;
  bool taken[4] = {};  // a header met again replaces the text of the one before
  while (reader.next_line(line)) {
    // Tested before the count, so the line that ends the read here is not added to `lines`.
    if (reader.tell() > give_up) return HeaderRead::given_up;
    ++lines;
    if (is_cancel_marker(line)) return HeaderRead::cancelled;
    if (ends_header(line)) break;
    // Placed after the marker and "---" tests, so a read without a record stops where one with a
    // record does.
    if (!record) continue;
    std::string_view text;
    size_t at = 0, size = 0;
    Header header = header_field(line, text);
    switch (header) {
      case Header::subject: at = ArticleRecord::kSubjectAt; size = ArticleRecord::kSubjectSize; break;
      case Header::message_id: at = ArticleRecord::kMessageIdAt; size = ArticleRecord::kMessageIdSize; break;
      case Header::from:
        at = ArticleRecord::kFromAt;
        size = ArticleRecord::kFromSize;
        // An earlier From line's address is zeroed first, so nothing of it can outlast a shorter
        // or empty new one.
        if (taken[static_cast<int>(header)]) {
          std::memset(&(*record)[ArticleRecord::kAddressAt], 0, ArticleRecord::kAddressSize);
        }
        put_line_text(&(*record)[ArticleRecord::kAddressAt], ArticleRecord::kAddressSize, take_address(text));
        break;
      case Header::none: break;
    }
    if (size != 0) {
      if (taken[static_cast<int>(header)]) std::memset(&(*record)[at], 0, size);
      taken[static_cast<int>(header)] = true;
      put_line_text(&(*record)[at], size, text);
    }
  }
  return HeaderRead::kept;
}
