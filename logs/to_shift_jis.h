// Turns a log written in EUC-JP, ISO-2022-JP or UTF-8 into the Shift-JIS
// (CP932) that the rest of zeb reads, as a stream.
//
// EUC-JP and ISO-2022-JP go by the JIS row and cell, with no detour through
// Unicode, so WAVE DASH and its kin come out as the very Shift-JIS bytes they
// came from; every row and cell of JIS X 0208 has its place in Shift-JIS.
// Half-width katakana (EUC-JP's 0x8E, ISO-2022-JP's ESC ( I) become their single
// bytes, ESC ( J is read as ASCII, and an escape sequence that designates none
// of these sets is left as its bytes. UTF-8 goes through CP932 as the C
// library's iconv maps it (cp932_forms.h); a byte-order mark at the log's start
// is dropped.
//
// A character with no Shift-JIS form (JIS X 0212: EUC-JP's 0x8F, ISO-2022-JP's
// ESC $ ( D; emoji and most of Unicode) becomes "〓" (0x81 0xAC), one for each
// character; so does each malformed unit (a lone byte, a sequence cut short by
// the byte after it, which is then read on its own), so nothing else on the line
// moves. Bytes below 0x20 and DEL pass as they are in every code, so line ends
// are kept: CR LF stays CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "logs/code_units.h"
#include "logs/log_code.h"

// "〓"
inline constexpr std::string_view kGeta = "\x81\xAC";

// The character set an ISO-2022-JP text is in at some point, set by the last
// designation before it (ESC ( B or ESC ( J, ESC $ B or ESC $ @, ESC ( I,
// ESC $ ( D).
enum class JisSet : uint8_t { ascii, jis_x0208, katakana, jis_x0212 };

// The set in force after `bytes`, which begin in `before`. Fast (it looks at the
// escapes alone), so that an ISO-2022-JP log cut into chunks at line ends can be
// converted on every core, each chunk's converter started in the set the chunks
// before it leave. EUC-JP and UTF-8 need nothing of the kind: every line starts
// afresh.
JisSet jis_set_after(std::string_view bytes, JisSet before);

class Cp932Forms;

class ToShiftJis {
 public:
  // `at_start`: the first piece is the log's beginning (a UTF-8 byte-order mark
  // there is dropped). Converters for later chunks start with it false, and for
  // ISO-2022-JP in the set that chunk begins in. From sjis, bytes pass as they are.
  explicit ToShiftJis(LogCode from, bool at_start = true, JisSet set = JisSet::ascii);
  ~ToShiftJis();
  ToShiftJis(const ToShiftJis&) = delete;
  ToShiftJis& operator=(const ToShiftJis&) = delete;

  // Appends the Shift-JIS of `in` to `out`; a character cut at the end of `in`
  // is kept for the next call.
  void convert(std::string_view in, std::string& out);
  // The end of the input: a character cut short there becomes "〓" (an escape
  // sequence cut short stays as its bytes).
  void finish(std::string& out);

  // The same into a caller's buffer, which must hold max_output(in.size())
  // bytes (kMaxFinish for finish); they give the bytes written.
  static constexpr size_t max_output(size_t in_size) { return 2 * in_size + 16; }
  static constexpr size_t kMaxFinish = 4;
  size_t convert(std::string_view in, char* out);
  size_t finish(char* out);

 private:
  // Converts [p, end) as far as whole characters go, writing at `out`; gives
  // where it stopped: end, or the start of a character cut at the end.
  const uint8_t* run(const uint8_t* p, const uint8_t* end, char*& out);
  const uint8_t* run_euc(const uint8_t* p, const uint8_t* end, char*& to);
  const uint8_t* run_jis(const uint8_t* p, const uint8_t* end, char*& to);
  const uint8_t* run_utf8(const uint8_t* p, const uint8_t* end, char*& to);

  LogCode from_;
  bool at_start_;
  JisSet set_;
  code_units::Carry carry_;
  std::unique_ptr<Cp932Forms> forms_;  // for UTF-8
};
