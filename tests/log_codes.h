// Shift-JIS text made into the other codes a log may be in, for the tests and
// the fuzz targets: EUC-JP and ISO-2022-JP by the JIS row and cell, written here
// apart from zeb's converters so that it can check them, and UTF-8 through
// iconv's CP932, as an archive converted with iconv holds it.
#pragma once

#include <string>
#include <string_view>

#include "logs/log_code.h"

// `sjis` in `code` (sjis: as it is). A character the code has no form for (in
// EUC-JP and ISO-2022-JP those of lead bytes 0xF0-0xFC, the user-defined and IBM
// characters past JIS X 0208's 94 rows; in UTF-8 one iconv does not map) and a
// byte that forms no character are written as "〓". ISO-2022-JP goes back to ASCII before every
// byte below 0x80, so before every line end, and at the end; an ESC in `sjis`
// would be read as an escape there.
std::string in_code(std::string_view sjis, LogCode code);

// What the converters must give back for in_code(sjis, code): `sjis` with "〓"
// where in_code wrote one and, back from UTF-8, each character in the form
// iconv gives it (CP932 has some twice, in NEC's and in IBM's rows).
std::string back_from(std::string_view sjis, LogCode code);

// iconv on one character, `from` and `to` as iconv names codes; empty when it
// has no answer. Throws std::runtime_error when iconv does not know a code.
std::string iconv_one(const char* to, const char* from, std::string_view bytes);

// The code's name as `logcode` spells it, for messages.
const char* code_name(LogCode code);

// "〓" in UTF-8.
inline constexpr std::string_view kGetaUtf8 = "\xE3\x80\x93";
