// Little-endian integers and NUL-terminated text fields inside a record's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/sjis.h"

// Stored a byte at a time, so host byte order and alignment do not matter: 0x1234 becomes 34 12.
inline void put_u16(unsigned char* at, uint16_t v) {
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
}
inline void put_u32(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void put_u64(unsigned char* at, uint64_t v) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline uint16_t get_u16(const unsigned char* at) {
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}
inline uint32_t get_u32(const unsigned char* at) {
  // Each byte is widened before its shift, as 0x80 or more promoted to int would not fit once
  // shifted by 24.
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
         (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

inline uint64_t get_u64(const unsigned char* at) {
  uint64_t v = 0;
  // From the highest byte down, so that at[0] is added last and ends lowest.
  for (int i = 7; i >= 0; --i) v = (v << 8) | at[i];
  return v;
}

// Writes a text into a zeroed field, cut to fit with its NUL.
inline void put_text(unsigned char* at, size_t capacity, std::string_view text) {
  std::string_view fitted = fit_field(text, capacity);
  // Bytes after the copy stay as they were: "ab" over "wxyz" would read "abyz", hence the zeroed
  // field.
  if (!fitted.empty()) std::memcpy(at, fitted.data(), fitted.size());
}

// The same for a text that holds no NUL.
inline void put_line_text(unsigned char* at, size_t capacity, std::string_view text) {
  std::string_view fitted = fit_text(text, capacity);
  if (!fitted.empty()) std::memcpy(at, fitted.data(), fitted.size());
}

// The view points into the record's own bytes, so it must not outlive them; a field with no NUL
// gives its whole capacity.
inline std::string_view field_text(const unsigned char* at, size_t capacity) {
  const void* nul = std::memchr(at, 0, capacity);
  size_t n = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - at) : capacity;
  return {reinterpret_cast<const char*>(at), n};
}
