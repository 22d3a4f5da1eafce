// Any bytes as text from the log through console_write_text, on a console whose
// output goes into a memory file: once in the C locale, where Shift-JIS passes
// through, and once in C.UTF-8, where it is converted. No byte may reach the
// terminal as a control (C0, DEL, and a C1 byte standing alone, or in UTF-8 a C1
// code point), and every input byte keeps its column: passing through, every
// byte stays one byte and a lead byte never goes out without its trail byte;
// converted, the output is valid UTF-8 whose display width is the input's length.
#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "tests/shown_bytes.h"

namespace {

int screen_fd() {
  static int fd = memfd_create("zeb-fuzz-screen", MFD_CLOEXEC);
  return fd;
}

std::string shown_through(const char* locale, std::string_view text) {
  setenv("LC_ALL", locale, 1);
  int fd = screen_fd();
  FUZZ_CHECK(fd >= 0 && ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0, "memfd");
  console_init(-1, fd);
  console_write_text(text);
  std::string out;
  char buffer[65536];
  ssize_t n;
  for (off_t at = 0; (n = pread(fd, buffer, sizeof buffer, at)) > 0; at += n) out.append(buffer, static_cast<size_t>(n));
  return out;
}

void check_passed_through(std::string_view in, const std::string& out) {
  std::string where = shown_bytes(in) + "\n  shows as " + shown_bytes(out);
  FUZZ_CHECK(out.size() == in.size(), where);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(out[i]);
    FUZZ_CHECK(b >= 0x20 && b != 0x7F, where + ": a control byte at " + std::to_string(i));
    if (charset_is_lead(b)) {
      FUZZ_CHECK(i + 1 < out.size() && charset_is_trail(static_cast<unsigned char>(out[i + 1])),
                 where + ": a lead byte without its trail at " + std::to_string(i));
      ++i;
    } else {
      FUZZ_CHECK(b < 0x80 || b > 0x9F, where + ": a C1 byte at " + std::to_string(i));
    }
  }
}

// Measured in the locale that console_init has just set, C.UTF-8.
void check_converted(std::string_view in, const std::string& out) {
  std::string where = shown_bytes(in) + "\n  shows as " + shown_bytes(out);
  std::mbstate_t state{};
  size_t columns = 0;
  for (size_t i = 0; i < out.size();) {
    wchar_t wc;
    size_t used = std::mbrtowc(&wc, out.data() + i, out.size() - i, &state);
    FUZZ_CHECK(used != static_cast<size_t>(-1) && used != static_cast<size_t>(-2) && used != 0,
               where + ": no UTF-8 at " + std::to_string(i));
    FUZZ_CHECK(wc >= 0x20 && !(wc >= 0x7F && wc <= 0x9F), where + ": a control at " + std::to_string(i));
    int width = ::wcwidth(wc);
    FUZZ_CHECK(width >= 0, where + ": unprintable at " + std::to_string(i));
    columns += static_cast<size_t>(width);
    i += used;
  }
  FUZZ_CHECK(columns == in.size(), where + ": " + std::to_string(columns) + " columns");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  check_passed_through(text, shown_through("C", text));
  std::string converted = shown_through("C.UTF-8", text);
  check_converted(text, converted);
  return 0;
}
