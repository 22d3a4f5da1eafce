/*
 * Classifies Shift-JIS bytes, either by walking from the start or by counting back from the byte,
 * and uses the walk to shorten text without leaving half a character.
 */
#include "text/sjis.h"

#include <cstring>

int byte_type_at(std::string_view text, size_t n) {
  if (n >= text.size()) return -1;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  int type = 0;
  for (size_t i = 0;; ++i) {
    unsigned char c = p[i];
    if (c == 0) return -1;
    if (type == 1) {
      type = is_trail_byte(c) ? 2 : -1;
    } else {
      type = is_lead_byte(c) ? 1 : 0;
    }
    if (i == n) return type;
  }
}

bool is_lead_at(std::string_view text, size_t n) {
  if (n >= text.size()) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  if (!is_lead_byte(p[n])) return false;
  size_t run = 0;
  while (run < n && is_lead_byte(p[n - 1 - run])) ++run;
  // In an odd run the last byte opens a character and byte n is its trail. In 82 82 A0, byte 1 has
  // a run of 1, so it is no lead.
  if (run % 2 != 0) return false;
  return std::memchr(p, 0, n) == nullptr;  // the text would end at a NUL first
}

std::string_view fit_field(std::string_view text, size_t capacity) {
  // An empty view may have no data at all, which memchr must not be given.
  const void* nul = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size());
  if (nul) {
    text = text.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
  }
  return fit_text(text, capacity);
}

std::string_view fit_text(std::string_view text, size_t capacity) {
  if (capacity == 0) return {};
  if (text.size() < capacity) return text;
  size_t n = capacity - 1;
  // With capacity 4, ab 82 A0 gives n = 3; byte 2 is a lead, so n drops to 2 and ab is left.
  if (n > 0 && byte_type_at(text, n - 1) == 1) --n;
  return text.substr(0, n);
}
