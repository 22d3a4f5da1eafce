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

// The slots of an open-addressing table of group numbers, 0 to count - 1, for
// names its user keeps: `field_of(g)` gives group g's field.
class GroupSlots {
 public:
  // The number of the group whose name `field` holds, or `count` when it is
  // none of them: the user then adds it as that number.
  template <class FieldOf>
  uint32_t find(const unsigned char* field, uint32_t count, FieldOf field_of) {
    if (size_t{count} * 2 >= slots_.size()) grow(count, field_of);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash_group_field(field) & mask;; at = (at + 1) & mask) {
      const uint32_t slot = slots_[at];
      if (slot == kEmpty) {
        slots_[at] = count;
        return count;
      }
      if (std::memcmp(field_of(slot), field, ArticleRecord::kGroupSize) == 0) return slot;
    }
  }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;

  template <class FieldOf>
  void grow(uint32_t count, FieldOf field_of) {
    size_t size = slots_.empty() ? 64 : slots_.size() * 2;
    while (size <= size_t{count} * 2) size *= 2;
    slots_.assign(size, kEmpty);
    for (uint32_t g = 0; g < count; ++g) {
      size_t at = hash_group_field(field_of(g)) & (size - 1);
      while (slots_[at] != kEmpty) at = (at + 1) & (size - 1);
      slots_[at] = g;
    }
  }

  std::vector<uint32_t> slots_;
};

class GroupNames {
 public:
  // The number of the name `field` holds, the next one when it is new.
  uint32_t find_or_add(const unsigned char* field) {
    const auto count = static_cast<uint32_t>(fields_.size());
    const uint32_t number = slots_.find(field, count, [this](uint32_t g) { return fields_[g].data(); });
    if (number == count) {
      fields_.emplace_back();
      std::memcpy(fields_.back().data(), field, ArticleRecord::kGroupSize);
    }
    return number;
  }
  const GroupField& field(uint32_t number) const { return fields_[number]; }
  size_t size() const { return fields_.size(); }

 private:
  std::vector<GroupField> fields_;
  GroupSlots slots_;
};
