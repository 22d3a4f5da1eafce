// Any bytes, as a Shift-JIS text and as a log in each code.
//
// The text, made into EUC-JP, ISO-2022-JP and UTF-8 by the tests' own helpers
// (tests/log_codes: JIS arithmetic written apart from the converters, and
// iconv), converted back in pieces cut where the input's last byte says, gives
// the text again, 〓 where the code has no form for a character; and the guess,
// fed the same pieces, says the code, or Shift-JIS where the bytes fit UTF-8 and
// EUC-JP both.
//
// The input itself, taken as a log: the guess in pieces says what a plain
// reading of the rules gives (checked here in another way), and guesses of its
// parts cut at line ends, merged, say the same. Converted from each code, in
// pieces or in chunks cut at line ends, each chunk on its own converter (for
// ISO-2022-JP in the set jis_set_after gives), it gives what it gives whole,
// within the bound of the caller's buffer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "logs/log_code.h"
#include "logs/to_shift_jis.h"
#include "tests/log_codes.h"
#include "tests/shown_bytes.h"

namespace {

const LogCode kConverted[] = {LogCode::euc, LogCode::jis, LogCode::utf8};


// The pieces a stream comes in: short ones or long ones, by the seed.
std::vector<std::string_view> pieces(std::string_view bytes, unsigned seed) {
  std::vector<std::string_view> out;
  size_t most = seed & 1 ? 4093 : 23;
  for (size_t at = 0, i = 0; at < bytes.size(); ++i) {
    size_t size = 1 + (seed + 7 * i) % most;
    out.push_back(bytes.substr(at, size));
    at += out.back().size();
  }
  return out;
}

// The parts of `bytes` cut right after line feeds, some lines to a part.
std::vector<std::string_view> parts_at_line_ends(std::string_view bytes, unsigned seed) {
  std::vector<std::string_view> out;
  size_t start = 0;
  unsigned line = 0;
  for (size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\n' && ++line % (1 + seed % 3) == 0) {
      out.push_back(bytes.substr(start, at + 1 - start));
      start = at + 1;
    }
  }
  out.push_back(bytes.substr(start));
  return out;
}

// Through the caller's-buffer form, each piece into a buffer of just the room
// it asks for, so that the sanitizer catches a write past it.
std::string convert_pieces(LogCode from, const std::vector<std::string_view>& in, bool at_start = true,
                           JisSet set = JisSet::ascii) {
  ToShiftJis convert(from, at_start, set);
  std::string out;
  for (std::string_view piece : in) {
    auto room = std::make_unique<char[]>(ToShiftJis::max_output(piece.size()));
    size_t n = convert.convert(piece, room.get());
    FUZZ_CHECK(n <= 2 * piece.size() + ToShiftJis::kMaxFinish, "wrote " + std::to_string(n));
    out.append(room.get(), n);
  }
  auto room = std::make_unique<char[]>(ToShiftJis::kMaxFinish);
  out.append(room.get(), convert.finish(room.get()));
  return out;
}

LogCode guess_pieces(const std::vector<std::string_view>& in) {
  LogCodeGuess guess;
  for (std::string_view piece : in) guess.feed(piece);
  return guess.code();
}

// The rules, read plainly: a code fits when every byte at or above 0x80 lies in
// one of its characters, found by decoding each in full and checking its value.
bool fits_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (n == 0 || b > 0xF4 || i + n > s.size()) return false;
    uint32_t cp = b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

bool fits_euc(std::string_view s) {
  auto in = [&](size_t i, int low, int high) {
    return i < s.size() && static_cast<unsigned char>(s[i]) >= low && static_cast<unsigned char>(s[i]) <= high;
  };
  for (size_t i = 0; i < s.size();) {
    if (in(i, 0x00, 0x7F)) {
      ++i;
    } else if (in(i, 0x8E, 0x8E) && in(i + 1, 0xA1, 0xDF)) {
      i += 2;
    } else if (in(i, 0x8F, 0x8F) && in(i + 1, 0xA1, 0xFE) && in(i + 2, 0xA1, 0xFE)) {
      i += 3;
    } else if (in(i, 0xA1, 0xFE) && in(i + 1, 0xA1, 0xFE)) {
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

LogCode told_plainly(std::string_view s) {
  bool high = false;
  for (char c : s) high = high || static_cast<unsigned char>(c) >= 0x80;
  if (!high) {
    bool designated = s.find("\x1B$B") != std::string_view::npos || s.find("\x1B$@") != std::string_view::npos;
    return designated ? LogCode::jis : LogCode::sjis;
  }
  bool utf8 = fits_utf8(s), euc = fits_euc(s);
  return utf8 && !euc ? LogCode::utf8 : euc && !utf8 ? LogCode::euc : LogCode::sjis;
}

void check_text_through_each_code(std::string_view input, unsigned seed) {
  // An ESC in the text would be read as an escape in ISO-2022-JP.
  std::string sjis(input);
  for (char& c : sjis) {
    if (c == '\x1B') c = '?';
  }
  for (LogCode code : kConverted) {
    const std::string log = in_code(sjis, code);
    const std::string want = back_from(sjis, code);
    const std::string got = convert_pieces(code, pieces(log, seed));
    FUZZ_CHECK(got == want, std::string(code_name(code)) + ": " + shown_bytes(log) + " gave " + shown_bytes(got) + ", not " +
                                shown_bytes(want));
    LogCode told = guess_pieces(pieces(log, seed));
    LogCode expected = told_plainly(log);
    FUZZ_CHECK(expected == code || expected == LogCode::sjis, std::string(code_name(code)) + ": the helper wrote " + shown_bytes(log));
    FUZZ_CHECK(told == expected,
               std::string(code_name(code)) + ": told " + code_name(told) + " of " + shown_bytes(log) + ", not " + code_name(expected));
  }
}

void check_input_as_a_log(std::string_view log, unsigned seed) {
  const LogCode expected = told_plainly(log);
  const LogCode told = guess_pieces(pieces(log, seed));
  FUZZ_CHECK(told == expected, std::string("told ") + code_name(told) + ", not " + code_name(expected));

  const std::vector<std::string_view> parts = parts_at_line_ends(log, seed);
  LogCodeGuess merged;
  for (std::string_view part : parts) {
    LogCodeGuess apart;
    apart.feed(part);
    merged.merge(apart);
  }
  FUZZ_CHECK(merged.code() == expected, std::string("merged parts told ") + code_name(merged.code()));

  for (LogCode code : kConverted) {
    const std::string whole = convert_pieces(code, {log});
    FUZZ_CHECK(convert_pieces(code, pieces(log, seed)) == whole, std::string(code_name(code)) + ": pieces differ from the whole");
    std::string chunked;
    JisSet set = JisSet::ascii;
    for (size_t i = 0; i < parts.size(); ++i) {
      chunked += convert_pieces(code, pieces(parts[i], seed), i == 0, set);
      set = jis_set_after(parts[i], set);
    }
    FUZZ_CHECK(chunked == whole, std::string(code_name(code)) + ": chunks cut at line ends differ from the whole: " +
                                     shown_bytes(chunked) + " against " + shown_bytes(whole));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size - 1);
  unsigned seed = data[size - 1];
  check_text_through_each_code(input, seed);
  check_input_as_a_log(input, seed);
  return 0;
}
