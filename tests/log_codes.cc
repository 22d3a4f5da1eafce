/*
 * Turns Shift-JIS text into the other log codes and works out what converting it back must give.
 * unit_at cuts the text into units of one or two bytes, and the encoders and back_from walk by
 * those same cuts, so a replacement falls at the same place in both. EUC-JP and ISO-2022-JP come
 * from row and cell by arithmetic alone, while UTF-8 asks iconv one character at a time. The iconv
 * handles and the answers stay in static maps that later calls share.
 */
#include "tests/log_codes.h"

#include <iconv.h>

#include <map>
#include <stdexcept>
#include <utility>

#include "text/sjis.h"

namespace {

// "〓": row 2, cell 14.
constexpr std::string_view kGeta = "\x81\xAC";

// One character of a Shift-JIS text, or one byte that forms none.
struct Unit {
  std::string_view bytes;
  // A `none` unit is one stray byte, or two bytes whose row lies past 94; utf8 tells them apart by
  // the size of `bytes`.
  enum { ascii, kana, jis, none } kind;
  int row = 0, cell = 0;  // JIS X 0208, for `jis`
};

// `at` must lie inside the text. The unit is never empty, so a loop that advances by its size
// ends; its bytes are a view into `text`.
Unit unit_at(std::string_view text, size_t at) {
  auto b = static_cast<unsigned char>(text[at]);
  if (b < 0x80) return {text.substr(at, 1), Unit::ascii};
  if (b >= 0xA1 && b <= 0xDF) return {text.substr(at, 1), Unit::kana};
  if (!is_lead_byte(b) || at + 1 == text.size() || !is_trail_byte(static_cast<unsigned char>(text[at + 1]))) {
    return {text.substr(at, 1), Unit::none};
  }
  auto t = static_cast<unsigned char>(text[at + 1]);
  // Each lead byte holds two rows: trails 0x40-0x9E the odd one (skipping 0x7F),
  // 0x9F-0xFC the even one.
  int pair = b <= 0x9F ? b - 0x81 : b - 0xC1;
  // For 0x88 0x9F, pair is 7 and the trail is in the upper half, so row 16, cell 1.
  int row = 2 * pair + (t >= 0x9F ? 2 : 1);
  // Trail 0x7E gives cell 63 and 0x80 gives 64: the lower half closes up over the unused 0x7F.
  int cell = t >= 0x9F ? t - 0x9E : t < 0x7F ? t - 0x3F : t - 0x40;
  if (row > 94) return {text.substr(at, 2), Unit::none};
  return {text.substr(at, 2), Unit::jis, row, cell};
}

}  // namespace

std::string iconv_one(const char* to, const char* from, std::string_view bytes) {
  // Opened once for each pair, as the table tests ask thousands of times; each
  // answer starts from the initial shift state.
  static struct Opened {
    std::map<std::pair<std::string, std::string>, iconv_t> by_codes;
    ~Opened() {
      for (const auto& [codes, cd] : by_codes) {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
      }
    }
  } opened;
  // A new entry is null, which means not yet opened. A failed open stays in the map as -1, so
  // later calls for the pair throw again without another try.
  iconv_t& cd = opened.by_codes[{to, from}];
  if (cd == iconv_t{}) cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv_open ") + from + " to " + to);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char out[16];
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  char* at = out;
  size_t out_left = sizeof out;
  size_t done = iconv(cd, &in, &in_left, &at, &out_left);
  // Invalid or incomplete input, and a result longer than `out`, all come back as the empty
  // string.
  if (done == static_cast<size_t>(-1) || in_left != 0) return {};
  return std::string(out, static_cast<size_t>(at - out));
}

namespace {

// A Shift-JIS character's UTF-8 and the Shift-JIS iconv gives back for that.
struct Through {
  std::string utf8, back;
};

// The reference stays good as the cache grows, since a std::map does not move its elements.
const Through& through_unicode(std::string_view bytes) {
  static std::map<std::string, Through, std::less<>> known;
  auto found = known.find(bytes);
  if (found != known.end()) return found->second;
  Through through{iconv_one("UTF-8", "CP932", bytes), {}};
  if (through.utf8.empty()) {
    through = {std::string(kGetaUtf8), std::string(kGeta)};
  } else {
    through.back = iconv_one("CP932", "UTF-8", through.utf8);
    if (through.back.empty()) through.back = kGeta;
  }
  return known.emplace(std::string(bytes), through).first->second;
}

std::string euc(std::string_view sjis) {
  std::string out;
  for (size_t at = 0; at < sjis.size();) {
    Unit u = unit_at(sjis, at);
    at += u.bytes.size();
    switch (u.kind) {
      case Unit::ascii: out += u.bytes; break;
      case Unit::kana: out += '\x8E'; out += u.bytes; break;
      // Row 16, cell 1 becomes 0xB0 0xA1.
      case Unit::jis: out += static_cast<char>(0xA0 + u.row); out += static_cast<char>(0xA0 + u.cell); break;
      case Unit::none: out += "\xA2\xAE"; break;
    }
  }
  return out;
}

std::string jis(std::string_view sjis) {
  std::string out;
  enum { ascii, katakana, kanji } in = ascii;
  auto shift = [&](decltype(in) to, std::string_view escape) {
    if (in != to) out += escape;
    in = to;
  };
  for (size_t at = 0; at < sjis.size();) {
    Unit u = unit_at(sjis, at);
    at += u.bytes.size();
    switch (u.kind) {
      case Unit::ascii:
        shift(ascii, "\x1B(B");
        out += u.bytes;
        break;
      case Unit::kana:
        shift(katakana, "\x1B(I");
        // Half-width kana 0xA1-0xDF move down to 0x21-0x5F, so 0xB1 is written as 0x31.
        out += static_cast<char>(static_cast<unsigned char>(u.bytes[0]) - 0x80);
        break;
      case Unit::jis:
        shift(kanji, "\x1B$B");
        out += static_cast<char>(0x20 + u.row);
        out += static_cast<char>(0x20 + u.cell);
        break;
      case Unit::none:
        // The replacement is itself a two-byte character, row 2, cell 14, so it needs the kanji
        // set switched in first.
        shift(kanji, "\x1B$B");
        out += "\x22\x2E";
        break;
    }
  }
  // Adds nothing when the text is empty or already ends in ASCII.
  shift(ascii, "\x1B(B");
  return out;
}

std::string utf8(std::string_view sjis, bool back) {
  std::string out;
  for (size_t at = 0; at < sjis.size();) {
    Unit u = unit_at(sjis, at);
    at += u.bytes.size();
    if (u.kind == Unit::ascii) {
      out += u.bytes;
    } else if (u.kind == Unit::none && u.bytes.size() == 1) {
      out += back ? kGeta : kGetaUtf8;
    } else {
      // Pairs past row 94 come here too, as CP932 may map them though JIS X 0208 does not.
      const Through& through = through_unicode(u.bytes);
      out += back ? through.back : through.utf8;
    }
  }
  return out;
}

}  // namespace

std::string in_code(std::string_view sjis, LogCode code) {
  switch (code) {
    case LogCode::euc: return euc(sjis);
    case LogCode::jis: return jis(sjis);
    case LogCode::utf8: return utf8(sjis, false);
    case LogCode::sjis: break;
  }
  return std::string(sjis);
}

std::string back_from(std::string_view sjis, LogCode code) {
  if (code == LogCode::utf8) return utf8(sjis, true);
  std::string out;
  for (size_t at = 0; at < sjis.size();) {
    Unit u = unit_at(sjis, at);
    at += u.bytes.size();
    // A stray byte grows to the two bytes of the replacement, while a pair past row 94 keeps its
    // length.
    out += u.kind == Unit::none && code != LogCode::sjis ? kGeta : u.bytes;
  }
  return out;
}

const char* code_name(LogCode code) {
  switch (code) {
    case LogCode::sjis: return "sjis";
    case LogCode::euc: return "euc";
    case LogCode::jis: return "jis";
    case LogCode::utf8: return "utf8";
  }
  return "?";
}
