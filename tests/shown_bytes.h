// Bytes for a failure message: printable ASCII as it is, everything else and the
// backslash itself as \xNN, so that two texts that differ look different.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

inline std::string shown_bytes(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}
