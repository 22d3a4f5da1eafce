// Shift-JIS byte classes. A lead byte opens a double-byte character and the byte
// after it is its trail; everything else is a single-byte character. Widths on the
// screen and in every format are counted in these bytes.
#pragma once

#include <cstddef>
#include <string_view>

inline bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool is_trail_byte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// The class of byte n of a NUL-terminated text, found by walking it from its start:
// 2 for a trail byte after a lead byte, -1 for a byte after a lead byte that is no
// trail byte, otherwise 1 for a lead byte and 0 for a single-byte character. -1 also
// when the text ends (its size or a NUL) at or before n.
int byte_type_at(std::string_view text, size_t n);

// byte_type_at(text, n) == 1, found without walking the whole text: a lead-range
// byte is a lead byte exactly when an even number of lead-range bytes stands right
// before it, since the first of them begins a character whatever comes before.
bool is_lead_at(std::string_view text, size_t n);

// The longest start of `text` that fits a field of `capacity` bytes with its NUL
// and does not end with half a double-byte character. Stops at a NUL in the text.
std::string_view fit_field(std::string_view text, size_t capacity);
// The same for a text known to hold no NUL, as every line the scanner reads.
std::string_view fit_text(std::string_view text, size_t capacity);
