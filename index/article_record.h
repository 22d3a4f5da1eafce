// ArticleRecord is one article of the log: in the standard layout exactly as the
// index file holds it, 394 bytes, integers little-endian, text fields
// NUL-terminated Shift-JIS. The layout is the file format, so it is written and
// read field by field, never as a struct image. The record in memory is wider
// than its bytes, for the wide layout of a log beyond them (index/wide_layout.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct ArticleRecord {
  static constexpr size_t kSize = 394;
  static constexpr size_t kLiveAt = 0, kSeqAt = 2, kNumberAt = 4, kGroupAt = 6,
                          kAddressAt = 46, kFromAt = 126, kSubjectAt = 226,
                          kMessageIdAt = 306, kOffsetAt = 386, kLinesAt = 390,
                          kReservedAt = 392;
  static constexpr size_t kGroupSize = 40, kAddressSize = 80, kFromSize = 100,
                          kSubjectSize = 80, kMessageIdSize = 80;

  // The most `lines` holds: a longer article's count stops there.
  static constexpr int64_t kMostLines = 32767;

  uint16_t live = 0;
  uint64_t seq = 0;
  int16_t number = 0;
  // Texts hold at most their field's capacity less one byte, and no NUL.
  std::string group, address, from, subject, message_id;
  int64_t offset = 0;
  int64_t lines = 0;
  // The count stopped at kMostLines: the article may run on, to the end of its
  // body as the scanner finds it.
  bool lines_at_most = false;
};
static_assert(ArticleRecord::kReservedAt + 2 == ArticleRecord::kSize);
static_assert(ArticleRecord::kMessageIdAt + ArticleRecord::kMessageIdSize == ArticleRecord::kOffsetAt);

using ArticleBytes = std::array<unsigned char, ArticleRecord::kSize>;

// Texts are cut to their fields at a character boundary; bytes after a NUL and
// the reserved bytes are zero. Integers are cut to their fields' widths.
ArticleBytes encode(const ArticleRecord& record);
ArticleRecord decode_article(const unsigned char* bytes);

// The group name as it lies in the encoded record, up to its NUL.
std::string_view article_group(const unsigned char* bytes);
