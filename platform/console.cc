// The console's ground floor on a POSIX terminal: output converted for the
// locale and held while a screen is up, the raw-mode twins, the window's size and the
// terminal the keys come from. The redraw stack (redraw.cc), the signals and the
// program's life on the terminal (console_signals.cc) and the key input
// (key_input.cc) stand on it.
#include "platform/console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <memory>
#include <string>

#include "platform/charset.h"
#include "platform/console_state.h"
#include "platform/descriptor_io.h"
#include "platform/terminal_modes.h"

namespace {

termios console_saved{};  // the terminal as console_init found it
// Null: bytes pass unchanged.
std::unique_ptr<Charset> console_charset;
// Converted already; kept from one screen to the next, so that its room is too.
std::string console_held;

}  // namespace

// ---- The console on its descriptors ---------------------------------------

void console_open(int in_fd, int out_fd) {
  std::setlocale(LC_CTYPE, "");
  auto charset = std::make_unique<Charset>(nl_langinfo(CODESET));
  if (charset->passes_through()) charset.reset();
  console_charset = std::move(charset);

  console_in = in_fd;
  console_out = out_fd;
  console_in_is_terminal = in_fd >= 0 && ::isatty(in_fd) && ::tcgetattr(in_fd, &console_saved) == 0;
  console_raw_on = false;
  console_held.clear();
}

// ---- Output and its conversion --------------------------------------------

// A terminal that is gone takes nothing more: there is nothing to be done then.
void console_write_all(std::string_view bytes) { descriptor_write_all(console_out, bytes.data(), bytes.size()); }

void console_put(std::string_view bytes, bool trusted) {
  if (!console_charset && trusted) {
    console_held.append(bytes);
  } else {
    static Charset passing;
    (console_charset ? *console_charset : passing).convert(bytes, trusted, console_held);
  }
  if (!console_holding || console_paused) console_flush();
}

void console_flush() {
  console_write_all(console_held);
  console_held.clear();
}

void console_write(std::string_view bytes) { console_put(bytes, true); }

void console_write_text(std::string_view bytes) { console_put(bytes, false); }

bool console_utf8() { return console_charset && charset_is_utf8(nl_langinfo(CODESET)); }

void console_set_ambiguous_wide(bool wide) {
  if (console_utf8()) console_charset->set_ambiguous_wide(wide);
}

// ---- The key terminal and its raw mode ------------------------------------

int console_key_terminal() {
  if (::isatty(0)) return 0;
  static int terminal = -2;
  if (terminal == -2) {
    do {
      terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    } while (terminal < 0 && errno == EINTR);
  }
  return terminal;
}

bool console_has_terminal() { return console_in_is_terminal; }

int console_input() { return console_in; }

void console_raw_enter() {
  if (!console_in_is_terminal) return;
  termios raw = console_saved;
  // Each key arrives as the bytes it sends: Enter as 0x0D, Ctrl-S, Ctrl-Q,
  // Ctrl-V and Ctrl-O as themselves, bytes from 0x80 whole. ISIG stays, so that
  // Ctrl-C and Ctrl-Z still raise their signals, and output is processed as
  // before, so that "\n" still starts the next row at column 1.
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | IXANY | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  terminal_set_modes(console_in, raw);
  console_raw_on = true;
}

void console_raw_leave() {
  if (!console_in_is_terminal || !console_raw_on) return;
  terminal_set_modes(console_in, console_saved);
  console_raw_on = false;
}

void console_take_typed(bool cooked) {
  if (!console_in_is_terminal) return;
  while (console_pushed.size() < kKeptMax) {
    pollfd ready{console_in, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN)) return;
    char buffer[256];
    ssize_t n = ::read(console_in, buffer, std::min(sizeof buffer, kKeptMax - console_pushed.size()));
    if (n <= 0) return;  // the end of input is met again by the key wait
    if (cooked) std::replace(buffer, buffer + n, '\n', '\r');
    console_pushed.append(buffer, static_cast<size_t>(n));
  }
}

// ---- The window's size ----------------------------------------------------

winsize console_size() {
  for (int fd : {console_out, console_in}) {
    winsize size{};
    if (fd >= 0 && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && (size.ws_row > 0 || size.ws_col > 0)) return size;
  }
  return {};
}

int console_rows() { return console_size().ws_row; }

int console_columns() { return console_size().ws_col; }
