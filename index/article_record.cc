/*
 * Converts an article between its in-memory form and its fixed 394-byte record, field by field.
 * Both directions share the same offsets and widths, so a change to one needs its match in the
 * other.
 */
#include "index/article_record.h"

#include "index/record_bytes.h"

using R = ArticleRecord;

ArticleBytes encode(const ArticleRecord& r) {
  // Zeroed up front because no line below writes the two reserved bytes at 392.
  ArticleBytes b{};
  put_u16(&b[R::kLiveAt], r.live);
  put_u16(&b[R::kSeqAt], static_cast<uint16_t>(r.seq));
  put_u16(&b[R::kNumberAt], static_cast<uint16_t>(r.number));
  put_text(&b[R::kGroupAt], R::kGroupSize, r.group);
  put_text(&b[R::kAddressAt], R::kAddressSize, r.address);
  put_text(&b[R::kFromAt], R::kFromSize, r.from);
  put_text(&b[R::kSubjectAt], R::kSubjectSize, r.subject);
  put_text(&b[R::kMessageIdAt], R::kMessageIdSize, r.message_id);
  put_u32(&b[R::kOffsetAt], static_cast<uint32_t>(r.offset));
  // The cast wraps rather than stops at the limit: 32768 would read back as -32768, so the count
  // must be capped beforehand.
  put_u16(&b[R::kLinesAt], static_cast<uint16_t>(r.lines));
  return b;
}

ArticleRecord decode_article(const unsigned char* b) {
  ArticleRecord r;
  r.live = get_u16(b + R::kLiveAt);
  r.seq = get_u16(b + R::kSeqAt);
  r.number = static_cast<int16_t>(get_u16(b + R::kNumberAt));
  r.group = field_text(b + R::kGroupAt, R::kGroupSize);
  r.address = field_text(b + R::kAddressAt, R::kAddressSize);
  r.from = field_text(b + R::kFromAt, R::kFromSize);
  r.subject = field_text(b + R::kSubjectAt, R::kSubjectSize);
  r.message_id = field_text(b + R::kMessageIdAt, R::kMessageIdSize);
  // Made signed before it widens to 64 bits, so a stored 0xFFFFFFFF reads as -1, not 4294967295.
  r.offset = static_cast<int32_t>(get_u32(b + R::kOffsetAt));
  r.lines = static_cast<int16_t>(get_u16(b + R::kLinesAt));
  // Inferred from the count, as the record has no flag for it; an article of exactly 32767 lines
  // is marked too.
  r.lines_at_most = r.lines == R::kMostLines;
  return r;
}

// The view needs `bytes` to stay alive and unchanged while it is used.
std::string_view article_group(const unsigned char* bytes) {
  return field_text(bytes + R::kGroupAt, R::kGroupSize);
}
