#include "platform/charset.h"

#include <cwchar>

namespace {

// Upper case without '-' and '_', so that "Shift_JIS", "SHIFT-JIS" and "shiftjis"
// are one name.
std::string charset_plain_name(const char* codeset) {
  std::string name;
  for (const char* p = codeset; *p; ++p) {
    char c = *p;
    if (c == '-' || c == '_') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    name += c;
  }
  return name;
}

// The C/POSIX locale says nothing about the terminal, which may well be a
// Shift-JIS one; a Shift-JIS terminal needs no conversion at all.
bool charset_passes_through(const char* codeset) {
  static const char* const kNames[] = {
      "",         "ANSIX3.41968", "ASCII",  "USASCII",     "POSIX",      "SHIFTJIS", "SJIS",
      "CP932",    "WINDOWS31J",   "MSKANJI", "CSSHIFTJIS", "CSWINDOWS31J", "SJISOPEN", "SJISWIN",
      "IBM943",   "SHIFTJISX0213", "SHIFTJIS2004"};
  std::string name = charset_plain_name(codeset);
  for (const char* known : kNames) {
    if (name == known) return true;
  }
  return false;
}

// The columns the terminal gives `bytes` in the current locale; -1 when some of
// them is no character it can draw.
int charset_columns(const char* bytes, size_t size) {
  std::mbstate_t state{};
  int columns = 0;
  while (size > 0) {
    wchar_t wc;
    size_t used = std::mbrtowc(&wc, bytes, size, &state);
    if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) return -1;
    if (used == 0) used = 1;  // an encoded NUL; never produced from printable text
    int width = ::wcwidth(wc);
    if (width < 0) return -1;
    columns += width;
    bytes += used;
    size -= used;
  }
  return columns;
}

}  // namespace

Charset::Charset(const char* codeset) {
  if (codeset == nullptr || charset_passes_through(codeset)) return;
  // CP932 holds the vendor characters that Shift-JIS logs use in practice.
  converter_.emplace(codeset, "CP932");
  if (!converter_->ok()) converter_.emplace(codeset, "SHIFT_JIS");
  // A codeset iconv does not know is treated as one that says nothing.
  converting_ = converter_->ok();
}

void Charset::set_ambiguous_wide(bool wide) {
  if (wide == ambiguous_wide_) return;
  ambiguous_wide_ = wide;
  cache_.clear();
}

bool charset_is_utf8(const char* codeset) { return codeset && charset_plain_name(codeset) == "UTF8"; }

void Charset::convert(std::string_view sjis, bool trusted, std::string& out) {
  if (trusted && !converting_) {
    out.append(sjis);
    return;
  }
  const size_t n = sjis.size();
  for (size_t i = 0; i < n;) {
    unsigned char b = static_cast<unsigned char>(sjis[i]);
    if (b < 0x20 || b == 0x7F) {
      out += trusted ? static_cast<char>(b) : b == '\t' ? ' ' : '?';
      ++i;
    } else if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else if (charset_is_lead(b)) {
      unsigned char t = i + 1 < n ? static_cast<unsigned char>(sjis[i + 1]) : 0;
      if (i + 1 < n && charset_is_trail(t)) {
        if (converting_) out += character(b, t);
        else out.append(sjis.substr(i, 2));
        i += 2;
      } else {
        // The byte after a failed lead byte is a character of its own.
        out += '?';
        ++i;
      }
    } else if (charset_is_kana(b)) {
      if (converting_) out += character(0, b);
      else out += static_cast<char>(b);
      ++i;
    } else {
      out += '?';
      ++i;
    }
  }
}

const std::string& Charset::character(unsigned char lead, unsigned char trail) {
  unsigned key = static_cast<unsigned>(lead) << 8 | trail;
  auto found = cache_.find(key);
  if (found != cache_.end()) return found->second;
  char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  std::string shown = lead != 0 ? convert_one(bytes, 2, 2) : convert_one(bytes + 1, 1, 1);
  return cache_.emplace(key, std::move(shown)).first->second;
}

std::string Charset::convert_one(const char* bytes, size_t size, int columns) {
  std::string unshown(static_cast<size_t>(columns), '?');
  char buffer[32];
  size_t length = converter_->convert_one(bytes, size, buffer, sizeof buffer);
  if (length == 0) return unshown;
  int width = charset_columns(buffer, length);
  if (ambiguous_wide_ && columns == 2 && width == 1) width = 2;
  if (width < 1 || width > columns) return unshown;
  std::string shown(buffer, length);
  if (width < columns) shown.append(static_cast<size_t>(columns - width), ' ');
  return shown;
}
