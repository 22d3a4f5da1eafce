/*
 * Fills the shared table of CP932 forms from iconv's answers, and asks iconv about one character
 * at a time where the table has no entry. Both ways end in cp932_form(), so an entry and a later
 * answer follow the same rule. The table serves all objects, while the answers ask() keeps belong
 * to one object.
 */
#include "logs/cp932_forms.h"

#include <memory>

#include "text/sjis.h"

namespace {

// One character through `converter`; the bytes written, or 0 when it has no answer.
size_t convert_one(CodeConverter& converter, const uint8_t* in, size_t size, uint8_t* out, size_t room) {
  return converter.convert_one(reinterpret_cast<const char*>(in), size, reinterpret_cast<char*>(out), room);
}

// Lowest byte first whatever the machine's own order, as UTF-32LE needs: U+3042 becomes 42 30 00
// 00.
void put_utf32le(char32_t cp, uint8_t* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(cp >> (8 * i));
}

// The CP932 bytes the C library writes for `cp`, as a form.
uint16_t cp932_form(CodeConverter& to_cp932, char32_t cp) {
  uint8_t in[4], out[8];
  put_utf32le(cp, in);
  size_t n = convert_one(to_cp932, in, sizeof in, out, sizeof out);
  if (n == 1) return out[0];
  if (n == 2) return static_cast<uint16_t>(out[0] << 8 | out[1]);
  return Cp932Forms::kNone;
}

}  // namespace

const Cp932Forms::Table& Cp932Forms::shared_table() {
  // Made once and never changed after, so the converters of every core read it
  // without a lock.
  static const std::unique_ptr<Table> table = [] {
    auto made = std::make_unique<Table>();
    CodeConverter to_unicode("UTF-32LE", "CP932");
    CodeConverter to_cp932("CP932", "UTF-32LE");
    made->made = to_unicode.ok() && to_cp932.ok();
    // Without both converters the forms stay kUnknown, and form() passes its characters on to
    // ask().
    if (made->made) {
      auto take = [&](const uint8_t* bytes, size_t size) {
        uint8_t unicode[8];
        if (convert_one(to_unicode, bytes, size, unicode, sizeof unicode) != 4) return;
        char32_t cp = unicode[0] | unicode[1] << 8 | unicode[2] << 16 | static_cast<char32_t>(unicode[3]) << 24;
        // The form comes from cp, not from the bytes that led to it, so two CP932 codes for one
        // character store the same value in either order.
        if (cp >= 0x80 && cp < 0x10000) made->forms[cp] = cp932_form(to_cp932, cp);
      };
      for (int byte = 0x80; byte <= 0xFF; ++byte) {
        uint8_t single = static_cast<uint8_t>(byte);
        take(&single, 1);
      }
      for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!is_lead_byte(static_cast<unsigned char>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
          if (!is_trail_byte(static_cast<unsigned char>(trail))) continue;
          uint8_t pair[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
          take(pair, 2);
        }
      }
    }
    return made;
  }();
  return *table;
}

uint16_t Cp932Forms::ask(char32_t cp) {
  auto found = asked_.find(cp);
  if (found != asked_.end()) return found->second;
  if (!to_cp932_) to_cp932_.emplace("CP932", "UTF-32LE");
  uint16_t form = to_cp932_->ok() ? cp932_form(*to_cp932_, cp) : kNone;
  // kNone is kept too, so a character without a form is asked about once.
  asked_.emplace(cp, form);
  return form;
}
