#include "platform/euc_jp_text.h"


#include "platform/charset.h"

namespace {

constexpr unsigned char kKana = 0x8E;   // a half-width katakana follows
constexpr unsigned char kThird = 0x8F;  // a character of the third set follows
constexpr int kOwnSingles = EucJpText::kOwnRows[12];

bool is_euc_byte(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }

// Shift-JIS rows 1-120 of 94 cells: two rows share a lead byte, the odd row
// taking the lower trail bytes.
struct RowCell {
  int row;
  int cell;
};

RowCell row_cell(unsigned code) {
  const unsigned lead = code >> 8;
  const unsigned trail = code & 0xFF;
  const int pair_row = static_cast<int>(lead - (lead <= 0x9F ? 0x81 : 0xC1)) * 2;
  if (trail >= 0x9F) return {pair_row + 2, static_cast<int>(trail - 0x9E)};
  return {pair_row + 1, static_cast<int>(trail - 0x3F - (trail >= 0x80 ? 1 : 0))};
}

unsigned pair_at(int row, int cell) {
  const unsigned lead = static_cast<unsigned>((row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0));
  const unsigned trail = static_cast<unsigned>(row % 2 == 1 ? cell + 0x3F + (cell >= 64 ? 1 : 0) : cell + 0x9E);
  return lead << 8 | trail;
}

void put_two(std::string& out, int row, int cell) {
  out += static_cast<char>(0xA0 + row);
  out += static_cast<char>(0xA0 + cell);
}

void put_third(std::string& out, int row, int cell) {
  out += static_cast<char>(kThird);
  put_two(out, row, cell);
}

// The single bytes that need a form, 0x80-0xA0 and 0xE0-0xFF, in the cells of
// one row, in their order.
int single_cell(unsigned byte) { return static_cast<int>(byte <= 0xA0 ? byte - 0x7F : byte - 0xBE); }

unsigned single_at(int cell) { return static_cast<unsigned>(cell <= 33 ? cell + 0x7F : cell + 0xBE); }

// Where a Shift-JIS row's pairs of no standard form lie in the third set: the
// row of kOwnRows, or 0 for a row that has none.
int own_row(int row) {
  if (row >= 85 && row <= 94) return EucJpText::kOwnRows[row - 85];
  if (row >= 119 && row <= 120) return EucJpText::kOwnRows[10 + row - 119];
  return 0;
}

// The Shift-JIS row whose own forms lie in row `third` of the third set: 0 for
// none, -1 for the single bytes.
int sjis_row_of_own(int third) {
  for (int i = 0; i < 13; ++i) {
    if (EucJpText::kOwnRows[i] != third) continue;
    return i < 10 ? 85 + i : i < 12 ? 119 + i - 10 : -1;
  }
  return 0;
}

}  // namespace

bool euc_jp_is_charset(const std::string& charset) {
  std::string name;
  for (char c : charset) {
    if (c == '-' || c == '_') continue;
    name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  for (const char* known : {"EUCJP", "EUCJPMS", "EUCJPOPEN", "EUCJPWIN", "UJIS", "CSEUCPKDFMTJAPANESE"}) {
    if (name == known) return true;
  }
  return false;
}

EucJpText::EucJpText()
    : to_unicode_(kCodeUnits, "CP932"),
      to_eucjp_ms_("EUC-JP-MS", kCodeUnits),
      from_eucjp_ms_(kCodeUnits, "EUC-JP-MS"),
      to_cp932_("CP932", kCodeUnits) {
  ok_ = to_unicode_.ok() && to_cp932_.ok();
}

bool EucJpText::put_euc(unsigned code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
    return true;
  }
  if (code < 0x100) {
    if (charset_is_kana(static_cast<unsigned char>(code))) {
      out += static_cast<char>(kKana);
      out += static_cast<char>(code);
    } else {
      put_third(out, kOwnSingles, single_cell(code));
    }
    return true;
  }
  const RowCell at = row_cell(code);
  if (at.row <= 84) {
    put_two(out, at.row, at.cell);
    return true;
  }
  if (at.row >= 95 && at.row <= 104) {
    put_two(out, at.row - 10, at.cell);
    return true;
  }
  if (at.row >= 105 && at.row <= 114) {
    put_third(out, at.row - 20, at.cell);
    return true;
  }
  // The IBM characters, under either of their codes, and what CP932 leaves
  // undefined between them.
  const char pair[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  char unit[8];
  char form[8];
  const size_t unit_size = to_unicode_.convert_one(pair, 2, unit, sizeof unit);
  const size_t form_size = unit_size == 0 ? 0 : to_eucjp_ms_.convert_one(unit, unit_size, form, sizeof form);
  if (form_size > 0) {
    out.append(form, form_size);
    return true;
  }
  const int third = own_row(at.row);
  if (third == 0) return false;
  put_third(out, third, at.cell);
  return true;
}

size_t EucJpText::take_sjis(std::string_view euc, std::string& sjis, bool& lone_lead) {
  sjis.clear();
  lone_lead = false;
  const auto b0 = static_cast<unsigned char>(euc[0]);
  if (b0 < 0x80) {
    sjis += static_cast<char>(b0);
    return 1;
  }
  const size_t size = b0 == kThird ? 3 : b0 == kKana || is_euc_byte(b0) ? 2 : 1;
  if (size == 1) return 1;
  // A sequence cut off at the end, or one with a byte out of place, is no
  // character: its first byte is taken alone.
  if (euc.size() < size) return 1;
  for (size_t i = 1; i < size; ++i) {
    if (!is_euc_byte(static_cast<unsigned char>(euc[i]))) return 1;
  }
  const int row = static_cast<unsigned char>(euc[size - 2]) - 0xA0;
  const int cell = static_cast<unsigned char>(euc[size - 1]) - 0xA0;
  unsigned code = 0;
  if (b0 == kKana) {
    if (charset_is_kana(static_cast<unsigned char>(euc[1]))) sjis += euc[1];
    return size;
  }
  if (size == 2) {
    code = pair_at(row <= 84 ? row : row + 10, cell);
  } else if (row >= 85) {
    code = pair_at(row + 20, cell);
  } else if (const int sjis_row = sjis_row_of_own(row); sjis_row != 0) {
    // Only what stands for the bytes that went out as it: the place of a
    // character with a form of its own, or of no byte, is no character.
    if (sjis_row < 0 && cell > single_cell(0xFF)) return size;
    code = sjis_row > 0 ? pair_at(sjis_row, cell) : single_at(cell);
    std::string back;
    if (!put_euc(code, back) || back != euc.substr(0, size)) return size;
  } else {
    // Any other character of the third set, by way of Unicode: the IBM
    // characters, under CP932's own code.
    char unit[8];
    char bytes[8];
    const size_t unit_size = from_eucjp_ms_.convert_one(euc.data(), size, unit, sizeof unit);
    const size_t got = unit_size == 0 ? 0 : to_cp932_.convert_one(unit, unit_size, bytes, sizeof bytes);
    if (got == 1 || got == 2) sjis.assign(bytes, got);
    return size;
  }
  if (code < 0x100) {
    sjis += static_cast<char>(code);
    lone_lead = charset_is_lead(static_cast<unsigned char>(code));
  } else {
    sjis += static_cast<char>(code >> 8);
    sjis += static_cast<char>(code & 0xFF);
  }
  return size;
}
