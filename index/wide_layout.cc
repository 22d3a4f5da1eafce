/*
 * Turns wide entries and group records into fixed little-endian bytes and back, and rebuilds an
 * article for showing. Each encoder and its decoder share the same field offsets and must change
 * together. The rebuilt article takes its place and line count from the entry, its number, group
 * and texts from the log.
 */
#include "index/wide_layout.h"

#include <string_view>

#include "index/header_fields.h"
#include "index/log_format.h"
#include "index/log_reader.h"
#include "index/record_bytes.h"
#include "platform/file.h"

WideEntryBytes encode(const WideEntry& entry) {
  WideEntryBytes b{};
  put_u64(&b[WideEntry::kOffsetAt], static_cast<uint64_t>(entry.offset));
  put_u64(&b[WideEntry::kLinesAt], static_cast<uint64_t>(entry.lines));
  return b;
}

WideEntry decode_entry(const unsigned char* b) {
  return {static_cast<int64_t>(get_u64(b + WideEntry::kOffsetAt)), static_cast<int64_t>(get_u64(b + WideEntry::kLinesAt))};
}

WideGroupBytes encode_wide(const GroupRecord& group) {
  WideGroupBytes b{};
  put_text(&b[WideGroup::kNameAt], GroupRecord::kNameSize, group.name);
  put_u64(&b[WideGroup::kCountAt], group.count);
  // With 70,000 articles the entries fill 1,120,000 bytes, where the first group's numbers begin;
  // if it has 28,000 articles, the next group's `first` is 1,344,000.
  put_u64(&b[WideGroup::kFirstAt], static_cast<uint64_t>(group.first));
  return b;
}

GroupRecord decode_wide_group(const unsigned char* b) {
  GroupRecord group;
  group.name = field_text(b + WideGroup::kNameAt, GroupRecord::kNameSize);
  group.count = get_u64(b + WideGroup::kCountAt);
  group.first = static_cast<int64_t>(get_u64(b + WideGroup::kFirstAt));
  return group;
}

ArticleRecord read_wide_article(File& log, const WideEntry& entry, uint64_t seq) {
  ArticleBytes bytes{};
  log.seek(entry.offset);
  {
    // Only the header is wanted: the file reads no further ahead than a little.
    log.expect_end(entry.offset);
    LogReader reader(log);
    std::string_view line;
    // With no line to read, the bytes stay zero and number, group and texts are decoded from
    // zeros.
    if (reader.next_line(line)) {
      Separator separator = parse_separator(line);
      put_u16(&bytes[ArticleRecord::kNumberAt], static_cast<uint16_t>(separator.number));
      put_line_text(&bytes[ArticleRecord::kGroupAt], ArticleRecord::kGroupSize, separator.group);
      int64_t lines = 0;
      read_header_fields(reader, INT64_MAX, &bytes, lines);
    }
  }
  log.expect_end(INT64_MAX);
  // Offset and lines are set after decoding, since the standard record's fields may be too small
  // for them.
  ArticleRecord article = decode_article(bytes.data());
  article.live = 1;
  article.seq = seq;
  article.offset = entry.offset;
  article.lines = entry.lines;
  article.lines_at_most = false;
  return article;
}
