// GroupRecord is one newsgroup of the group list file: in the standard layout 46
// bytes, the name NUL-terminated Shift-JIS, integers little-endian, written field
// by field. In memory its integers are as wide as the wide layout's
// (index/wide_layout.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct GroupRecord {
  static constexpr size_t kSize = 46;
  static constexpr size_t kNameAt = 0, kCountAt = 40, kFirstAt = 42;
  static constexpr size_t kNameSize = 40;

  std::string name;
  uint64_t count = 0;  // unsigned: a group may hold more than 32,767 articles
  int64_t first = 0;   // byte offset of the group's first record in the article index
};
static_assert(GroupRecord::kFirstAt + 4 == GroupRecord::kSize);

using GroupBytes = std::array<unsigned char, GroupRecord::kSize>;

// Integers are cut to their fields' widths.
GroupBytes encode(const GroupRecord& record);
GroupRecord decode_group(const unsigned char* bytes);
