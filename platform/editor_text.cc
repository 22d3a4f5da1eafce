#include "platform/editor_text.h"

#include <bit>
#include <cstdint>

#include "platform/charset.h"
#include "platform/code_converter.h"

namespace {

// Code points in the machine's own order, so that a unit is read as it lies.
constexpr const char* kUnits = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
constexpr char32_t kPlane = 0xF0000;
constexpr char32_t kPlaneEnd = 0xFFFFD;
// 〓 as a code point, for the bytes of the editor's text that form no character.
constexpr char32_t kGetaPoint = 0x3013;
// A line feed is never part of a multibyte character, in Shift-JIS nor in any
// set a locale uses, so pieces cut after one convert apart; they keep the code
// points between the two conversions few.
constexpr size_t kPiece = 64 * 1024;

void put_unit(std::string& units, char32_t point) {
  units.append(reinterpret_cast<const char*>(&point), sizeof point);
}

char32_t unit_at(const std::string& units, size_t i) {
  char32_t point;
  units.copy(reinterpret_cast<char*>(&point), sizeof point, i * sizeof point);
  return point;
}

bool in_plane(char32_t point) { return point >= kPlane && point <= kPlaneEnd; }

// The next piece of `text` from `at` on: up to a line feed within kPiece bytes,
// or the whole of a longer line.
std::string_view piece_at(std::string_view text, size_t at) {
  std::string_view rest = text.substr(at);
  if (rest.size() <= kPiece) return rest;
  size_t lf = rest.rfind('\n', kPiece - 1);
  if (lf == std::string_view::npos) lf = rest.find('\n');
  return lf == std::string_view::npos ? rest : rest.substr(0, lf + 1);
}

// The bytes a private-use character stands for, or none when it is not one that
// editor_text_from_sjis gives: then it is a character like any other that
// Shift-JIS cannot hold.
std::string bytes_of_point(char32_t point, CodeConverter& from_sjis) {
  const uint32_t value = point - kPlane;
  if (value <= 0xFF) {
    const auto byte = static_cast<unsigned char>(value);
    if (byte < 0x80 || charset_is_kana(byte)) return "";
    return std::string(1, static_cast<char>(byte));
  }
  const auto lead = static_cast<unsigned char>(value >> 8);
  const auto trail = static_cast<unsigned char>(value & 0xFF);
  if (value > 0xFFFF || !charset_is_lead(lead) || !charset_is_trail(trail)) return "";
  const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
  std::string ignored;
  if (from_sjis.convert(pair, ignored) == pair.size()) return "";
  return pair;
}

}  // namespace

EditorText editor_text_from_sjis(std::string_view sjis, const std::string& charset) {
  EditorText result;
  CodeConverter decode(kUnits, "CP932");
  CodeConverter encode(charset.c_str(), kUnits);
  if (!decode.ok() || !encode.ok()) {
    result.stop = EditorTextStop::kNoConversion;
    return result;
  }
  std::string units;
  for (size_t at = 0; at < sjis.size();) {
    const std::string_view piece = piece_at(sjis, at);
    at += piece.size();
    units.clear();
    for (size_t i = decode.convert(piece, units); i < piece.size(); i += decode.convert(piece.substr(i), units)) {
      // A lead byte with a byte of the trail range after it is one undefined
      // character; any other byte is one on its own.
      const auto lead = static_cast<unsigned char>(piece[i]);
      const bool pair = charset_is_lead(lead) && i + 1 < piece.size() &&
                        charset_is_trail(static_cast<unsigned char>(piece[i + 1]));
      const char32_t value = pair ? lead << 8 | static_cast<unsigned char>(piece[i + 1]) : lead;
      put_unit(units, kPlane + value);
      i += pair ? 2 : 1;
    }
    const size_t taken = encode.convert(units, result.bytes);
    if (taken < units.size()) {
      result.stop = in_plane(unit_at(units, taken / sizeof(char32_t))) ? EditorTextStop::kUnheld
                                                                       : EditorTextStop::kNoForm;
      return result;
    }
  }
  return result;
}

EditorText sjis_from_editor_text(std::string_view text, const std::string& charset, bool marked) {
  EditorText result;
  CodeConverter decode(kUnits, charset.c_str());
  CodeConverter encode("CP932", kUnits);
  CodeConverter from_sjis(kUnits, "CP932");
  if (!decode.ok() || !encode.ok() || !from_sjis.ok()) {
    result.stop = EditorTextStop::kNoConversion;
    return result;
  }
  // A lead byte that stands alone went out with no trail byte after it; one the
  // user has since put a trail byte after, by joining lines say, would join it
  // into another character, so it then has no Shift-JIS form. Where the last
  // such byte lies in result.bytes, until the next byte out is known.
  size_t lone_lead = std::string::npos;
  auto lone_lead_joins = [&] {
    if (lone_lead == std::string::npos || result.bytes.size() <= lone_lead + 1) return false;
    const bool joins = charset_is_trail(static_cast<unsigned char>(result.bytes[lone_lead + 1]));
    if (joins && marked) result.bytes.replace(lone_lead, 1, kGetaMark);
    if (joins && !marked) {
      result.bytes.resize(lone_lead);
      result.stop = EditorTextStop::kNoForm;
    }
    lone_lead = std::string::npos;
    return joins && !marked;
  };
  std::string units;
  for (size_t at = 0; at < text.size();) {
    const std::string_view piece = piece_at(text, at);
    at += piece.size();
    units.clear();
    bool unreadable = false;
    for (size_t i = decode.convert(piece, units); i < piece.size(); i += decode.convert(piece.substr(i), units)) {
      if (!marked) {
        unreadable = true;
        break;
      }
      put_unit(units, kGetaPoint);
      ++i;
    }
    // Runs of ordinary characters go through the library; the private-use plane
    // is taken apart here.
    const size_t count = units.size() / sizeof(char32_t);
    for (size_t u = 0; u < count;) {
      size_t end = u;
      while (end < count && !in_plane(unit_at(units, end))) ++end;
      const std::string_view run(units.data() + u * sizeof(char32_t), (end - u) * sizeof(char32_t));
      u += encode.convert(run, result.bytes) / sizeof(char32_t);
      if (lone_lead_joins()) return result;
      if (u == count) break;
      std::string bytes;
      if (u == end) bytes = bytes_of_point(unit_at(units, u), from_sjis);
      if (bytes.empty()) {
        if (!marked) {
          result.stop = EditorTextStop::kNoForm;
          return result;
        }
        bytes = kGetaMark;
      }
      result.bytes += bytes;
      if (lone_lead_joins()) return result;
      if (bytes.size() == 1 && charset_is_lead(static_cast<unsigned char>(bytes[0]))) {
        lone_lead = result.bytes.size() - 1;
      }
      ++u;
    }
    if (unreadable) {
      result.stop = EditorTextStop::kNoForm;
      return result;
    }
  }
  return result;
}
