#include "tests/sjis_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace {

// The output grows as it must: a half-width katakana is one byte in Shift-JIS
// and three in UTF-8, so no fixed multiple of the input is safe.
std::string iconv_convert(const char* to, const char* from, std::string_view text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw std::system_error(errno, std::generic_category(), std::string("iconv_open ") + to);
  }
  std::string in(text);
  char* in_at = in.data();
  size_t in_left = in.size();
  std::string out(in.size() + 16, '\0');
  size_t done = 0;
  for (;;) {
    char* out_at = out.data() + done;
    size_t out_left = out.size() - done;
    size_t result = iconv(cd, &in_at, &in_left, &out_at, &out_left);
    int error = errno;
    done = static_cast<size_t>(out_at - out.data());
    if (result != static_cast<size_t>(-1)) break;
    if (error == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    iconv_close(cd);
    throw std::invalid_argument(std::string(from) + " to " + to + " fails at byte " +
                                std::to_string(in.size() - in_left) + ": " + std::strerror(error));
  }
  iconv_close(cd);
  out.resize(done);
  return out;
}

}  // namespace

std::string sjis(std::string_view utf8) { return iconv_convert("CP932", "UTF-8", utf8); }

std::string utf8(std::string_view sjis) { return iconv_convert("UTF-8", "CP932", sjis); }
