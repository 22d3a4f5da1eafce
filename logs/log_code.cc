#include "logs/log_code.h"

#include <algorithm>

namespace {

using code_units::Carry;
using code_units::kEsc;

// ESC $ B or ESC $ @ in the three bytes at p.
bool designates_jis_x0208(const uint8_t* p) { return p[0] == kEsc && p[1] == '$' && (p[2] == 'B' || p[2] == '@'); }

// The scans of the bytes from the first at or above 0x80 on; see scan_piece.
const uint8_t* check_utf8(const uint8_t* p, const uint8_t* end) {
  while (p < end) {
    if (*p < 0x80) {
      p = code_units::skip_ascii(p, end);
      continue;
    }
    char32_t cp;
    int length = code_units::utf8_sequence(p, end, cp);
    if (length == 0) return p;
    if (length < 0) return nullptr;
    p += length;
  }
  return end;
}

const uint8_t* check_euc(const uint8_t* p, const uint8_t* end) {
  while (p < end) {
    if (*p < 0x80) {
      p = code_units::skip_ascii(p, end);
      continue;
    }
    int length = code_units::euc_sequence(p, end);
    if (length == 0) return p;
    if (length < 0) return nullptr;
    p += length;
  }
  return end;
}

}  // namespace

void LogCodeGuess::feed(std::string_view bytes) {
  if (settled() || bytes.empty()) return;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint8_t* end = p + bytes.size();
  if (!high_) {
    if (!designation_ && escape_.size > 0) {
      // Finish the ESC or ESC $ the last piece ended with. Its bytes are ASCII
      // and are read again below, as a piece may hold nothing else.
      uint8_t joined[3];
      size_t held = escape_.size;
      size_t more = std::min(sizeof joined - held, static_cast<size_t>(end - p));
      std::copy(escape_.bytes, escape_.bytes + held, joined);
      std::copy(p, p + more, joined + held);
      escape_.size = 0;
      if (held + more == sizeof joined) {
        designation_ = designates_jis_x0208(joined);
      } else if (joined[1] == '$') {
        escape_ = {2, {kEsc, '$'}};
      }
    }
    const uint8_t* at = p;
    while (!designation_) {
      at = code_units::skip_ascii_but_escape(at, end);
      if (at == end || *at >= 0x80) break;
      if (end - at >= 3) {
        designation_ = designates_jis_x0208(at);
      } else if (end - at == 1 || at[1] == '$') {
        escape_.size = static_cast<uint8_t>(end - at);
        std::copy(at, end, escape_.bytes);
        return;
      }
      ++at;
    }
    at = code_units::skip_ascii(at, end);
    if (at == end) return;
    high_ = true;
    p = at;
  }
  if (utf8_fits_) utf8_fits_ = code_units::scan_piece(utf8_, p, end, check_utf8);
  if (euc_fits_) euc_fits_ = code_units::scan_piece(euc_, p, end, check_euc);
}

LogCode LogCodeGuess::code() const {
  if (!high_) return designation_ ? LogCode::jis : LogCode::sjis;
  bool utf8 = utf8_fits_ && utf8_.size == 0;
  bool euc = euc_fits_ && euc_.size == 0;
  if (utf8 && !euc) return LogCode::utf8;
  if (euc && !utf8) return LogCode::euc;
  return LogCode::sjis;
}

void LogCodeGuess::merge(const LogCodeGuess& next) {
  if (!next.high_) {
    if (!high_) {
      designation_ = designation_ || next.designation_;
      escape_ = next.escape_;
    } else {
      // Only ASCII follows: a character cut at the end here stays cut.
      utf8_fits_ = utf8_fits_ && utf8_.size == 0;
      euc_fits_ = euc_fits_ && euc_.size == 0;
      utf8_ = euc_ = Carry{};
    }
    return;
  }
  if (high_) {
    utf8_fits_ = utf8_fits_ && utf8_.size == 0 && next.utf8_fits_;
    euc_fits_ = euc_fits_ && euc_.size == 0 && next.euc_fits_;
  } else {
    high_ = true;
    utf8_fits_ = next.utf8_fits_;
    euc_fits_ = next.euc_fits_;
  }
  utf8_ = next.utf8_;
  euc_ = next.euc_;
}
