// First cut of the console: plain output, no conversion, no raw keys yet.
#include "platform/console.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace {

int out_fd = 1;
int in_fd = 0;

void write_all(std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    ssize_t done = ::write(out_fd, p, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += done;
    n -= static_cast<size_t>(done);
  }
}

}  // namespace

void console_init(int in, int out) {
  in_fd = in;
  out_fd = out;
}

void console_write(std::string_view bytes) { write_all(bytes); }

void console_write_text(std::string_view bytes) {
  std::string safe(bytes);
  for (char& c : safe) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u == '\t') c = ' ';
    else if (u < 0x20 || u == 0x7F) c = '?';
  }
  write_all(safe);
}

void console_start() {}
void console_restore() {}
void console_pause() {}
void console_resume() {}
int console_rows() { return 0; }

unsigned char console_read_byte() {
  unsigned char c;
  for (;;) {
    ssize_t n = ::read(in_fd, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    throw EndRequest{0};
  }
}

void console_check_signals() {}

RedrawScope::RedrawScope(std::function<void()>, bool) {}
RedrawScope::~RedrawScope() {}
