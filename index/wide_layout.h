// The wide layout of the index files, for a log the standard records cannot
// address: more than 65,535 articles, or an article that begins 2 GiB or more
// into the log. It is chosen only then; every other log gets the standard
// layout, byte for byte. Its files keep the standard names and roles but hold no
// texts: an article's texts are read again from its own header in the log when
// it is shown, the scanner's way (index/header_fields.h), so that an article
// costs 24 bytes of index rather than 394, and millions of them are written in
// the time their log takes to read. Integers little-endian, unsigned.
//
// zeb_temp.idx: one entry of 16 bytes per article, in log order, so that entry
//   i is the article whose seq is i: the offset of its separator line in the log
//   (8 bytes) and its screen lines (8 bytes). Then each group's articles as their
//   seq numbers, 8 bytes each, in log order, group after group in the order of
//   the group list.
// ng_list.idx: one record of 56 bytes per group, in the order of their first
//   article: the name as the standard layout holds it (40 bytes), the count of
//   its articles (8 bytes) and `first`, the byte offset in zeb_temp.idx of its
//   first seq number (8 bytes).
// temp.idx: the entries while the log is scanned; the groups' seq numbers are
//   written after them, and it then takes the name zeb_temp.idx.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "index/article_record.h"
#include "index/group_record.h"

class File;

struct WideEntry {
  static constexpr size_t kSize = 16;
  static constexpr size_t kOffsetAt = 0, kLinesAt = 8;
  // A group's articles as seq numbers of this many bytes.
  static constexpr size_t kSeqSize = 8;

  int64_t offset = 0;
  int64_t lines = 0;
};

using WideEntryBytes = std::array<unsigned char, WideEntry::kSize>;
WideEntryBytes encode(const WideEntry& entry);
WideEntry decode_entry(const unsigned char* bytes);

struct WideGroup {
  static constexpr size_t kSize = 56;
  static constexpr size_t kNameAt = 0, kCountAt = 40, kFirstAt = 48;
};
static_assert(WideGroup::kCountAt == GroupRecord::kNameSize);

using WideGroupBytes = std::array<unsigned char, WideGroup::kSize>;
WideGroupBytes encode_wide(const GroupRecord& group);
GroupRecord decode_wide_group(const unsigned char* bytes);

// The article whose separator line is at `entry.offset` in the log, its texts
// read from its header there; `seq` its place in the log's articles.
ArticleRecord read_wide_article(File& log, const WideEntry& entry, uint64_t seq);
