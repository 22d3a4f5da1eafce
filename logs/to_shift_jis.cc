#include "logs/to_shift_jis.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "logs/cp932_forms.h"

namespace {

using code_units::kEsc;
using code_units::kHighBits;
using code_units::word_at;

struct Designation {
  std::string_view bytes;
  JisSet set;
};

// JIS X 0201's Roman set (ESC ( J) differs from ASCII in two signs a log never
// means, so it is read as ASCII.
constexpr Designation kDesignations[] = {
    {"\x1B(B", JisSet::ascii},    {"\x1B(J", JisSet::ascii},     {"\x1B(I", JisSet::katakana},
    {"\x1B$@", JisSet::jis_x0208}, {"\x1B$B", JisSet::jis_x0208}, {"\x1B$(D", JisSet::jis_x0212},
};

std::optional<JisSet> designated(const uint8_t* p, size_t size) {
  for (const Designation& d : kDesignations) {
    if (d.bytes.size() == size && std::memcmp(d.bytes.data(), p, size) == 0) return d.set;
  }
  return std::nullopt;
}

void put_geta(char*& out) {
  out[0] = kGeta[0];
  out[1] = kGeta[1];
  out += 2;
}

// The Shift-JIS of JIS X 0208's row j1 - 0x20, cell j2 - 0x20 (both bytes
// 0x21-0x7E): two rows share a lead byte, the odd row taking the lower trails.
void put_jis(char*& out, uint8_t j1, uint8_t j2) {
  out[0] = static_cast<char>(((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0));
  out[1] = static_cast<char>(j2 + ((j1 & 1) ? (j2 < 0x60 ? 0x1F : 0x20) : 0x7E));
  out += 2;
}

// The output position, kept in a local while a run converts: through the
// caller's reference, every byte stored might be the pointer itself to the
// compiler, which would then load and store it again for each character.
struct Output {
  char*& kept;
  char* at;
  explicit Output(char*& out) : kept(out), at(out) {}
  ~Output() { kept = at; }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
};

bool is_jis_byte(uint8_t b) { return b >= 0x21 && b <= 0x7E; }

void put_bytes(char*& out, const uint8_t* p, size_t size) {
  std::memcpy(out, p, size);
  out += size;
}

// Copies the bytes below 0x80 from p on, eight at a time, and gives how many.
// A word is stored before it is looked at, so up to eight bytes past the copy
// are written over later: max_output leaves room for them.
size_t copy_ascii(const uint8_t* p, const uint8_t* end, char* out) {
  const uint8_t* from = p;
  while (end - p >= 8) {
    uint64_t w = word_at(p);
    std::memcpy(out, &w, sizeof w);
    if (w & kHighBits) break;
    p += 8;
    out += 8;
  }
  while (p < end && *p < 0x80) *out++ = static_cast<char>(*p++);
  return static_cast<size_t>(p - from);
}

// The same up to an ESC too.
size_t copy_ascii_but_escape(const uint8_t* p, const uint8_t* end, char* out) {
  const uint8_t* from = p;
  while (end - p >= 8) {
    uint64_t w = word_at(p);
    std::memcpy(out, &w, sizeof w);
    if ((w & kHighBits) | code_units::bytes_equal(w, kEsc)) break;
    p += 8;
    out += 8;
  }
  while (p < end && *p < 0x80 && *p != kEsc) *out++ = static_cast<char>(*p++);
  return static_cast<size_t>(p - from);
}

}  // namespace

JisSet jis_set_after(std::string_view bytes, JisSet before) {
  JisSet set = before;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint8_t* end = p + bytes.size();
  while (p < end && (p = static_cast<const uint8_t*>(std::memchr(p, kEsc, static_cast<size_t>(end - p))))) {
    for (const Designation& d : kDesignations) {
      if (static_cast<size_t>(end - p) >= d.bytes.size() && std::memcmp(d.bytes.data(), p, d.bytes.size()) == 0) {
        set = d.set;
        break;
      }
    }
    ++p;
  }
  return set;
}

ToShiftJis::ToShiftJis(LogCode from, bool at_start, JisSet set) : from_(from), at_start_(at_start), set_(set) {
  if (from == LogCode::utf8) forms_ = std::make_unique<Cp932Forms>();
}

ToShiftJis::~ToShiftJis() = default;

void ToShiftJis::convert(std::string_view in, std::string& out) {
  size_t before = out.size();
  out.resize(before + max_output(in.size()));
  out.resize(before + convert(in, out.data() + before));
}

void ToShiftJis::finish(std::string& out) {
  char bytes[kMaxFinish];
  out.append(bytes, finish(bytes));
}

size_t ToShiftJis::convert(std::string_view in, char* out) {
  char* at = out;
  const auto* p = reinterpret_cast<const uint8_t*>(in.data());
  code_units::scan_piece(carry_, p, p + in.size(),
                         [&](const uint8_t* from, const uint8_t* to) { return run(from, to, at); });
  return static_cast<size_t>(at - out);
}

size_t ToShiftJis::finish(char* out) {
  char* at = out;
  if (carry_.size > 0) {
    if (from_ == LogCode::jis && carry_.bytes[0] == kEsc) {
      put_bytes(at, carry_.bytes, carry_.size);
    } else {
      put_geta(at);
    }
    carry_.size = 0;
  }
  return static_cast<size_t>(at - out);
}

const uint8_t* ToShiftJis::run(const uint8_t* p, const uint8_t* end, char*& out) {
  switch (from_) {
    case LogCode::euc: return run_euc(p, end, out);
    case LogCode::jis: return run_jis(p, end, out);
    case LogCode::utf8: return run_utf8(p, end, out);
    case LogCode::sjis: break;
  }
  put_bytes(out, p, static_cast<size_t>(end - p));
  return end;
}

const uint8_t* ToShiftJis::run_euc(const uint8_t* p, const uint8_t* end, char*& to) {
  Output output(to);
  char*& out = output.at;
  while (p < end) {
    if (*p < 0x80) {
      size_t n = copy_ascii(p, end, out);
      p += n;
      out += n;
      continue;
    }
    int length = code_units::euc_sequence(p, end);
    if (length == 0) return p;
    if (length < 0) {
      put_geta(out);
      p += -length;
      continue;
    }
    if (code_units::is_euc_byte(p[0])) {
      put_jis(out, p[0] - 0x80, p[1] - 0x80);
    } else if (p[0] == 0x8E) {
      *out++ = static_cast<char>(p[1]);
    } else {
      put_geta(out);  // JIS X 0212
    }
    p += length;
  }
  return end;
}

const uint8_t* ToShiftJis::run_jis(const uint8_t* p, const uint8_t* end, char*& to) {
  Output output(to);
  char*& out = output.at;
  while (p < end) {
    uint8_t b = *p;
    if (b == kEsc) {
      // ESC, at most two intermediate bytes (0x20-0x2F), a final byte (0x30-0x7E).
      const uint8_t* q = p + 1;
      while (q < end && *q >= 0x20 && *q <= 0x2F && q - p < 3) ++q;
      if (q == end) return p;
      if (*q >= 0x30 && *q <= 0x7E) {
        ++q;
        std::optional<JisSet> set = designated(p, static_cast<size_t>(q - p));
        if (set) {
          set_ = *set;
        } else {
          put_bytes(out, p, static_cast<size_t>(q - p));
        }
      } else {
        // No escape sequence of ours: the bytes so far stay, and the next is read on its own.
        put_bytes(out, p, static_cast<size_t>(q - p));
      }
      p = q;
      continue;
    }
    if (b <= 0x20 || b == 0x7F) {
      *out++ = static_cast<char>(b);
      ++p;
      continue;
    }
    if (b >= 0x80) {
      put_geta(out);
      ++p;
      continue;
    }
    switch (set_) {
      case JisSet::ascii: {
        size_t n = copy_ascii_but_escape(p, end, out);
        p += n;
        out += n;
        break;
      }
      case JisSet::katakana:
        if (b <= 0x5F) {
          *out++ = static_cast<char>(b + 0x80);
        } else {
          put_geta(out);
        }
        ++p;
        break;
      case JisSet::jis_x0208:
        while (end - p >= 2 && is_jis_byte(p[0]) && is_jis_byte(p[1])) {
          put_jis(out, p[0], p[1]);
          p += 2;
        }
        // Whatever ended the run is read from the top, but for a first byte
        // cut from its second or followed by no second.
        if (p == end || !is_jis_byte(*p)) break;
        if (p + 1 == end) return p;
        put_geta(out);
        ++p;
        break;
      case JisSet::jis_x0212:
        // No JIS X 0212 character has a Shift-JIS form.
        if (p + 1 == end) return p;
        put_geta(out);
        p += is_jis_byte(p[1]) ? 2 : 1;
        break;
    }
  }
  return end;
}

const uint8_t* ToShiftJis::run_utf8(const uint8_t* p, const uint8_t* end, char*& to) {
  Output output(to);
  char*& out = output.at;
  if (at_start_) {
    static constexpr uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
    size_t seen = std::min(sizeof kByteOrderMark, static_cast<size_t>(end - p));
    if (seen == 0) return p;
    if (std::memcmp(p, kByteOrderMark, seen) == 0) {
      if (seen < sizeof kByteOrderMark) return p;
      p += seen;
    }
    at_start_ = false;
  }
  while (p < end) {
    if (*p < 0x80) {
      size_t n = copy_ascii(p, end, out);
      p += n;
      out += n;
      continue;
    }
    char32_t cp;
    int length = code_units::utf8_sequence(p, end, cp);
    if (length == 0) return p;
    if (length < 0) {
      put_geta(out);
      p += -length;
      continue;
    }
    p += length;
    uint16_t form = forms_->form(cp);
    if (form == Cp932Forms::kNone) {
      put_geta(out);
    } else if (Cp932Forms::is_double(form)) {
      out[0] = static_cast<char>(form >> 8);
      out[1] = static_cast<char>(form);
      out += 2;
    } else {
      *out++ = static_cast<char>(form);
    }
  }
  return end;
}
