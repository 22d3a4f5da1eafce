// Bytes for a failure message: printable ASCII as it is, everything else and the
// backslash itself as \xNN, so that two texts that differ look different. Keys
// likewise, the named ones by their names.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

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

inline std::string shown_keys(const std::vector<Key>& keys) {
  std::string out;
  for (Key key : keys) {
    switch (key) {
      case kKeyPageUp: out += "<PageUp>"; break;
      case kKeyPageDown: out += "<PageDown>"; break;
      case kKeyHome: out += "<Home>"; break;
      case kKeyEnd: out += "<End>"; break;
      default: out += key >= 0 && key <= 0xFF ? shown_bytes(std::string(1, static_cast<char>(key))) : "<" + std::to_string(key) + ">";
    }
  }
  return out;
}

// Bytes as the keys they are when nothing makes them into another.
inline std::vector<Key> byte_keys(std::string_view bytes) {
  std::vector<Key> keys;
  for (unsigned char c : bytes) keys.push_back(c);
  return keys;
}
