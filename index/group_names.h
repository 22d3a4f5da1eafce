// GroupNames numbers newsgroups by name, in the order they are first met: the
// names as the records hold them, 40-byte fields with zeros after the name, so
// that whole fields compare as names do, byte for byte, and hash as words.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "index/article_record.h"

using GroupField = std::array<unsigned char, ArticleRecord::kGroupSize>;

// A name's field hashed as the five words it is.
inline size_t hash_group_field(const unsigned char* field) {
  static_assert(ArticleRecord::kGroupSize % 8 == 0);
  uint64_t h = 0;
  for (size_t i = 0; i < ArticleRecord::kGroupSize; i += 8) {
    uint64_t word;
    std::memcpy(&word, field + i, 8);
    h = (h ^ word) * 0x9E3779B97F4A7C15u;
  }
  return static_cast<size_t>(h ^ (h >> 29));
}

class GroupNames {
 public:
  // The number of the name `field` holds, the next one when it is new.
  uint32_t find_or_add(const unsigned char* field) {
    if (fields_.size() * 2 >= slots_.size()) grow();
    size_t mask = slots_.size() - 1;
    for (size_t at = hash_group_field(field) & mask;; at = (at + 1) & mask) {
      uint32_t slot = slots_[at];
      if (slot == kEmpty) {
        slots_[at] = static_cast<uint32_t>(fields_.size());
        fields_.emplace_back();
        std::memcpy(fields_.back().data(), field, ArticleRecord::kGroupSize);
        return slots_[at];
      }
      if (std::memcmp(fields_[slot].data(), field, ArticleRecord::kGroupSize) == 0) return slot;
    }
  }
  const GroupField& field(uint32_t number) const { return fields_[number]; }
  size_t size() const { return fields_.size(); }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;

  void grow() {
    size_t size = slots_.empty() ? 64 : slots_.size() * 2;
    slots_.assign(size, kEmpty);
    for (uint32_t g = 0; g < fields_.size(); ++g) {
      size_t at = hash_group_field(fields_[g].data()) & (size - 1);
      while (slots_[at] != kEmpty) at = (at + 1) & (size - 1);
      slots_[at] = g;
    }
  }

  std::vector<GroupField> fields_;
  std::vector<uint32_t> slots_;
};
