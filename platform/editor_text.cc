#include "platform/editor_text.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/charset.h"
#include "platform/code_converter.h"
#include "platform/euc_jp_text.h"
#include "platform/unchanged_lines.h"

namespace {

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

// Where a unit of Shift-JIS begins at `i`: a lead byte with a byte of the trail
// range after it is one pair, any other byte one on its own; its value is the
// pair's (lead << 8 | trail) or the byte's.
unsigned sjis_unit_at(std::string_view sjis, size_t i) {
  const auto lead = static_cast<unsigned char>(sjis[i]);
  if (charset_is_lead(lead) && i + 1 < sjis.size() && charset_is_trail(static_cast<unsigned char>(sjis[i + 1]))) {
    return lead << 8 | static_cast<unsigned char>(sjis[i + 1]);
  }
  return lead;
}

EditorText euc_from_sjis(std::string_view sjis) {
  EditorText result;
  EucJpText euc;
  if (!euc.ok()) {
    result.stop = EditorTextStop::kNoConversion;
    return result;
  }
  result.bytes.reserve(sjis.size() + sjis.size() / 4);
  for (size_t i = 0; i < sjis.size();) {
    size_t ascii = i;
    while (ascii < sjis.size() && static_cast<unsigned char>(sjis[ascii]) < 0x80) ++ascii;
    result.bytes.append(sjis.substr(i, ascii - i));
    i = ascii;
    if (i == sjis.size()) break;
    const unsigned unit = sjis_unit_at(sjis, i);
    if (!euc.put_euc(unit, result.bytes)) {
      result.stop = EditorTextStop::kNoForm;
      return result;
    }
    i += unit > 0xFF ? 2 : 1;
  }
  return result;
}

// The Shift-JIS of the editor's text, appended a stretch at a time: runs of
// ordinary characters through the library, the private-use plane taken apart
// here; under EUC-JP, each character by its row and cell.
class SjisWriter {
 public:
  SjisWriter(const std::string& charset, bool marked) : marked_(marked) {
    if (euc_jp_is_charset(charset)) {
      euc_.emplace();
      ok_ = euc_->ok();
      return;
    }
    decode_.emplace(kCodeUnits, charset.c_str());
    encode_.emplace("CP932", kCodeUnits);
    from_sjis_.emplace(kCodeUnits, "CP932");
    ok_ = decode_->ok() && encode_->ok() && from_sjis_->ok();
  }

  bool ok() const { return ok_; }

  // Appends the Shift-JIS of `text` to `out`; false where it stops, at a
  // character without a Shift-JIS form (never when marked), `out` then
  // holding what comes before it.
  bool put(std::string_view text, std::string& out) {
    out_ = &out;
    lone_lead_ = std::string::npos;
    return euc_ ? put_euc(text) : put_units(text);
  }

 private:
  // What takes the place of a character without a Shift-JIS form: false when
  // nothing does, and the writing stops.
  bool put_mark() {
    if (!marked_) return false;
    out_->append(kGetaMark);
    return !lone_lead_joins();
  }

  bool put_units(std::string_view text) {
    std::string units;
    for (size_t at = 0; at < text.size();) {
      const std::string_view piece = piece_at(text, at);
      at += piece.size();
      units.clear();
      bool unreadable = false;
      for (size_t i = decode_->convert(piece, units); i < piece.size(); i += decode_->convert(piece.substr(i), units)) {
        if (!marked_) {
          unreadable = true;
          break;
        }
        put_unit(units, kGetaPoint);
        ++i;
      }
      const size_t count = units.size() / sizeof(char32_t);
      for (size_t u = 0; u < count;) {
        size_t end = u;
        while (end < count && !in_plane(unit_at(units, end))) ++end;
        const std::string_view run(units.data() + u * sizeof(char32_t), (end - u) * sizeof(char32_t));
        u += encode_->convert(run, *out_) / sizeof(char32_t);
        if (lone_lead_joins()) return false;
        if (u == count) break;
        std::string bytes;
        if (u == end) bytes = bytes_of_point(unit_at(units, u), *from_sjis_);
        ++u;
        if (bytes.empty()) {
          if (!put_mark()) return false;
          continue;
        }
        *out_ += bytes;
        if (lone_lead_joins()) return false;
        if (bytes.size() == 1 && charset_is_lead(static_cast<unsigned char>(bytes[0]))) lone_lead_ = out_->size() - 1;
      }
      if (unreadable) return false;
    }
    return true;
  }

  bool put_euc(std::string_view text) {
    std::string sjis;
    for (size_t i = 0; i < text.size();) {
      size_t ascii = i;
      while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
      if (ascii > i) {
        out_->append(text.substr(i, ascii - i));
        if (lone_lead_joins()) return false;
        i = ascii;
        continue;
      }
      bool lone = false;
      i += euc_->take_sjis(text.substr(i), sjis, lone);
      if (sjis.empty()) {
        if (!put_mark()) return false;
        continue;
      }
      *out_ += sjis;
      if (lone_lead_joins()) return false;
      if (lone) lone_lead_ = out_->size() - 1;
    }
    return true;
  }

  // A lead byte that stands alone went out with no trail byte after it; one the
  // user has since put a trail byte after, by joining lines say, would join it
  // into another character, so it then has no Shift-JIS form. Once the byte
  // after it is out: true when the writing stops there, `out` cut before it.
  bool lone_lead_joins() {
    if (lone_lead_ == std::string::npos || out_->size() <= lone_lead_ + 1) return false;
    const bool joins = charset_is_trail(static_cast<unsigned char>((*out_)[lone_lead_ + 1]));
    const size_t at = lone_lead_;
    lone_lead_ = std::string::npos;
    if (!joins) return false;
    if (marked_) {
      out_->replace(at, 1, kGetaMark);
      return false;
    }
    out_->resize(at);
    return true;
  }

  bool marked_;
  bool ok_ = false;
  std::optional<EucJpText> euc_;
  std::optional<CodeConverter> decode_;
  std::optional<CodeConverter> encode_;
  std::optional<CodeConverter> from_sjis_;
  std::string* out_ = nullptr;
  size_t lone_lead_ = std::string::npos;  // where in *out_, until the next byte out is known
};

struct Line {
  std::string_view text;  // without its line feed
  bool ended;             // by a line feed
};

std::vector<Line> lines_of(std::string_view text) {
  std::vector<Line> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t lf = text.find('\n', at);
    if (lf == std::string_view::npos) {
      lines.push_back({text.substr(at), false});
      break;
    }
    lines.push_back({text.substr(at, lf - at), true});
    at = lf + 1;
  }
  return lines;
}

std::string_view without_cr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Whether every line that a line feed ends also ends in a CR, as all do in a
// text an editor set to write CR LF has written.
bool every_line_ends_in_cr(const std::vector<Line>& lines) {
  bool any = false;
  for (const Line& line : lines) {
    if (!line.ended) continue;
    if (!line.text.ends_with('\r')) return false;
    any = true;
  }
  return any;
}

}  // namespace

EditorText editor_text_from_sjis(std::string_view sjis, const std::string& charset) {
  if (euc_jp_is_charset(charset)) return euc_from_sjis(sjis);
  EditorText result;
  CodeConverter decode(kCodeUnits, "CP932");
  CodeConverter encode(charset.c_str(), kCodeUnits);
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
      const unsigned unit = sjis_unit_at(piece, i);
      put_unit(units, kPlane + unit);
      i += unit > 0xFF ? 2 : 1;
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
  SjisWriter writer(charset, marked);
  if (!writer.ok()) {
    result.stop = EditorTextStop::kNoConversion;
  } else if (!writer.put(text, result.bytes)) {
    result.stop = EditorTextStop::kNoForm;
  }
  return result;
}

EditorText editor_text_from_file(std::string_view file, const std::string& charset) {
  std::string lines;
  lines.reserve(file.size());
  for (const Line& line : lines_of(file)) {
    lines += without_cr(line.text);
    if (line.ended) lines += '\n';
  }
  return editor_text_from_sjis(lines, charset);
}

EditorText file_from_editor_text(std::string_view text, const std::string& charset, bool marked,
                                 std::string_view file, std::string_view given) {
  EditorText result;
  SjisWriter writer(charset, marked);
  if (!writer.ok()) {
    result.stop = EditorTextStop::kNoConversion;
    return result;
  }
  std::vector<Line> lines = lines_of(text);
  const std::vector<Line> file_lines = lines_of(file);
  std::vector<Line> given_lines = lines_of(given);
  // A file that ends in a CR after its last line feed (one cut short) gave the
  // editor an empty last line, which is no line at all: a text that still ends
  // after a line feed stands for it there, so that the CR comes back.
  if (!file_lines.empty() && !file_lines.back().ended && file_lines.back().text == "\r") {
    given_lines.push_back({"", false});
    if (text.empty() || text.back() == '\n') lines.push_back({"", false});
  }
  std::vector<size_t> from_file(lines.size(), kNoLine);
  // The editor's text was given from this file only when their lines pair up.
  if (file_lines.size() == given_lines.size() && !file_lines.empty()) {
    std::vector<std::string_view> before;
    std::vector<std::string_view> after;
    // zeb-edit took one CR off each line; an editor that put one back on every
    // line left the lines as they were all the same. Else a CR the user took
    // off, or put on, is a change.
    const bool crs_put_back = every_line_ends_in_cr(lines) && !every_line_ends_in_cr(given_lines);
    for (const Line& line : given_lines) before.push_back(line.text);
    for (const Line& line : lines) after.push_back(crs_put_back && line.ended ? without_cr(line.text) : line.text);
    from_file = unchanged_lines(before, after);
  }
  result.bytes.reserve(text.size() + lines.size());
  for (size_t j = 0; j < lines.size(); ++j) {
    const Line& line = lines[j];
    if (from_file[j] != kNoLine) {
      // As the file has it; only a line feed that the editor put in or took
      // away changes its end.
      const Line& own = file_lines[from_file[j]];
      if (own.ended == line.ended) {
        result.bytes += own.text;
        if (own.ended) result.bytes += '\n';
      } else {
        result.bytes += without_cr(own.text);
        if (line.ended) result.bytes += "\r\n";
      }
      continue;
    }
    if (!writer.put(without_cr(line.text), result.bytes)) {
      result.stop = EditorTextStop::kNoForm;
      return result;
    }
    if (line.ended) result.bytes += "\r\n";
  }
  return result;
}
