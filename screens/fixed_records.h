// The list screens' records as they lie in their index files: one after another
// at a fixed size, from a byte offset on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/file.h"

// Record `index` of those beginning at byte `base` of the open file, or nothing
// where the file ends before it does.
template <size_t Size>
std::optional<std::array<unsigned char, Size>> read_fixed_record(File& file, int64_t base, uint64_t index) {
  std::array<unsigned char, Size> record;
  if (!file.seek(base + static_cast<int64_t>(index * Size))) return std::nullopt;
  if (file.read(record.data(), record.size()) != record.size()) return std::nullopt;
  return record;
}
