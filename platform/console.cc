// The console on a POSIX terminal: output written at once, raw keys, the
// terminal put back on every way out, and the signals that end, stop, continue
// or resize the program.
#include "platform/console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/key_sequences.h"

namespace {

// Terminals send the bytes of one key's sequence together; a byte that comes
// later than this after an ESC belongs to the next key.
constexpr int kSequenceGapMs = 50;
// Bytes kept for the key reader: as many as a terminal's own input buffer holds;
// any more are dropped, as there.
constexpr size_t kKeptMax = 4096;

int console_in = 0;
int console_out = 1;
bool console_in_is_terminal = false;
termios console_saved{};  // the terminal as console_init found it
bool console_raw_on = false;
bool console_started = false;  // the screens want raw keys
bool console_paused = false;   // another program has the terminal
// Null: bytes pass unchanged.
std::unique_ptr<Charset> console_charset;

// Read by the scanning threads too, which take no signal.
std::atomic<int> console_end_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set in a signal handler");
volatile sig_atomic_t console_stop_pending = 0;
volatile sig_atomic_t console_continued = 0;
volatile sig_atomic_t console_resized = 0;

// Bytes for the key reader before any it reads: read ahead by it and given back,
// read while the terminal was asked how wide it draws, or taken out of the
// terminal around a stop, so that the shell cannot read them.
std::string console_pushed;
// Until then an answer to the width question may still come: the bytes of a
// sequence may lie further apart.
long console_late_answer_until = 0;

struct RedrawLayer {
  const RedrawScope* owner;
  std::function<void()> draw;
  bool overlay;
  std::string ending_keys;
  int rows;
  std::string low_notice;
};

// The narrowest window the screens are drawn in, 0 for any, and what a narrower
// one shows in their place.
int console_min_columns = 0;
std::string console_narrow_notice;
// A notice stands in the screens' place, and which.
bool console_notice_shown = false;
std::string console_shown_notice;
// Keys that came while the notice was shown, for the screen once it is back.
std::string console_held;

std::vector<RedrawLayer>& console_layers() {
  static std::vector<RedrawLayer> layers;
  return layers;
}

// ---- Output -------------------------------------------------------------

void console_write_all(std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    ssize_t done = ::write(console_out, p, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd ready{console_out, POLLOUT, 0};
        ::poll(&ready, 1, -1);
        continue;
      }
      return;  // the terminal is gone; nothing more can be shown
    }
    p += done;
    n -= static_cast<size_t>(done);
  }
}

void console_put(std::string_view bytes, bool trusted) {
  if (!console_charset && trusted) {
    console_write_all(bytes);
    return;
  }
  static Charset passing;
  std::string shown;
  shown.reserve(bytes.size() + bytes.size() / 2);
  (console_charset ? *console_charset : passing).convert(bytes, trusted, shown);
  console_write_all(shown);
}

// ---- Raw mode -----------------------------------------------------------

void console_set_terminal(const termios& modes) {
  while (::tcsetattr(console_in, TCSADRAIN, &modes) < 0 && errno == EINTR) {
  }
}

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
  console_set_terminal(raw);
  console_raw_on = true;
}

void console_raw_leave() {
  if (!console_in_is_terminal || !console_raw_on) return;
  console_set_terminal(console_saved);
  console_raw_on = false;
}

// ---- How wide the terminal draws ----------------------------------------

// A terminal answers within a few milliseconds; one that never will must not
// hold the start up for long. One across a slow line may answer later, or in
// parts: until this long after the question its answer is still awaited.
constexpr int kAnswerWaitMs = 200;
constexpr int kLateAnswerMs = 1000;

bool console_utf8() { return console_charset && charset_is_utf8(nl_langinfo(CODESET)); }

// Bytes for the key reader, after the ones it already has.
void console_keep_input(std::string_view input) {
  console_pushed.append(input.substr(0, kKeptMax - std::min(kKeptMax, console_pushed.size())));
}

long console_now_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Whatever the terminal holds for the program now, without waiting, kept for the
// key reader. `cooked`: typed while the terminal was in the shell's modes, where
// Enter arrives as a line feed (which no screen takes, and no key sends in raw
// mode but Ctrl-J, which means nothing either).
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

// ---- Signals ------------------------------------------------------------

void console_on_end(int signo) {
  int none = 0;
  console_end_signal.compare_exchange_strong(none, signo, std::memory_order_relaxed);
}
void console_on_stop(int) { console_stop_pending = 1; }
void console_on_continue(int) { console_continued = 1; }
void console_on_resize(int) { console_resized = 1; }

// No SA_RESTART: a signal must wake the key wait.
void console_set_action(int signo, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  ::sigaction(signo, &action, nullptr);
}

// The signals whose flags the key wait acts on.
sigset_t console_watched() {
  sigset_t set;
  sigemptyset(&set);
  for (int signo : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&set, signo);
  return set;
}

bool console_signal_pending() {
  if (console_end_signal.load(std::memory_order_relaxed) != 0) return true;
  if (console_paused) return false;
  return console_stop_pending || console_continued || console_resized;
}

// The first of the layers drawn again: the innermost screen that is not an
// overlay, and the overlays opened after it.
size_t console_drawn_from() {
  const std::vector<RedrawLayer>& layers = console_layers();
  size_t base = layers.size();
  while (base > 0 && layers[base - 1].overlay) --base;
  return base > 0 ? base - 1 : 0;
}

void console_redraw() {
  const std::vector<RedrawLayer>& layers = console_layers();
  // Copied, so that a drawing that opens or closes a scope cannot pull the list
  // from under the loop.
  std::vector<std::function<void()>> draws;
  for (size_t i = console_drawn_from(); i < layers.size(); ++i) draws.push_back(layers[i].draw);
  for (const auto& draw : draws) draw();
}

// ---- A window too small -----------------------------------------------

// The window's size as the terminal says it, all zero where it says nothing.
winsize console_size() {
  for (int fd : {console_out, console_in}) {
    winsize size{};
    if (fd >= 0 && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && (size.ws_row > 0 || size.ws_col > 0)) return size;
  }
  return {};
}

// What stands in the place of the screens drawn, or null where the window is big
// enough for them: the notice of a window too narrow first, then that of the
// first screen the window is too low for. A size the terminal does not say is
// taken to fit.
const std::string* console_notice_due() {
  const winsize size = console_size();
  if (console_min_columns > 0 && size.ws_col > 0 && size.ws_col < console_min_columns) {
    return &console_narrow_notice;
  }
  const std::vector<RedrawLayer>& layers = console_layers();
  for (size_t i = console_drawn_from(); size.ws_row > 0 && i < layers.size(); ++i) {
    if (size.ws_row < layers[i].rows) return &layers[i].low_notice;
  }
  return nullptr;
}

// The notice from the top left, cut into rows that fit the window, never inside
// a double-byte character.
void console_show_notice(const std::string& notice) {
  const size_t columns = static_cast<size_t>(console_columns());
  const int rows = console_rows();
  std::string shown(kClearScreen);
  std::string_view rest = notice;
  for (int row = 1; !rest.empty() && (rows == 0 || row <= rows); ++row) {
    size_t fits = 0;
    while (fits < rest.size()) {
      bool pair = charset_is_lead(static_cast<unsigned char>(rest[fits])) && fits + 1 < rest.size();
      if (fits + (pair ? 2 : 1) > columns) break;
      fits += pair ? 2 : 1;
    }
    if (fits == 0) break;
    if (row > 1) shown += "\x1b[" + std::to_string(row) + ";1H";
    shown += rest.substr(0, fits);
    rest.remove_prefix(fits);
  }
  console_put(shown, true);
  console_notice_shown = true;
  console_shown_notice = notice;
}

// Everything on the screen again: the screens, or the notice in their place.
// Before the first screen nothing is drawn: the program's lines stay.
void console_draw_all() {
  if (console_layers().empty()) return;
  if (const std::string* notice = console_notice_due()) {
    console_show_notice(*notice);
    return;
  }
  console_notice_shown = false;
  console_redraw();
}

// Looked at in every key wait, as the window may have changed while nothing was
// there to see it: before the first screen, or while the editor ran.
void console_follow_size() {
  if (console_paused || console_layers().empty()) return;
  const std::string* due = console_notice_due();
  if (due ? !console_notice_shown || *due != console_shown_notice : console_notice_shown) console_draw_all();
}

// Only the keys that end the program act while the notice is shown; the others
// wait for the screen.
bool console_key_acts(unsigned char key) {
  if (!console_notice_shown || console_layers().empty()) return true;
  return console_layers().back().ending_keys.find(static_cast<char>(key)) != std::string::npos;
}

void console_hold(unsigned char key) {
  if (console_held.size() < kKeptMax) console_held += static_cast<char>(key);
}

int console_take_held() {
  if (console_notice_shown || console_held.empty()) return -1;
  unsigned char key = static_cast<unsigned char>(console_held[0]);
  console_held.erase(0, 1);
  return key;
}

void console_narrow_reset() {
  console_min_columns = 0;
  console_narrow_notice.clear();
  console_notice_shown = false;
  console_shown_notice.clear();
  console_held.clear();
}

// Raw again after the terminal was another's (the shell's, the editor's): the
// keys typed before this moment came in that one's modes.
void console_take_back() {
  if (!console_started) return;
  console_raw_enter();
  console_take_typed(true);
}

// Ctrl-Z: the process stops as any terminal program does, with the terminal as
// the shell expects it, and takes the terminal back when it is continued. The
// screen is cleared first, so that the shell's words land on an empty screen
// rather than over a page. The terminal's modes are given back at the last
// moment, so that a key typed meanwhile is neither echoed nor turned into
// another byte, and what has been typed is taken out first: it was typed to this
// program, and the shell would read it.
void console_suspend() {
  if (!console_layers().empty()) console_write_all(kClearScreen);
  if (console_in_is_terminal) {
    while (::tcdrain(console_in) < 0 && errno == EINTR) {
    }
  }
  console_set_action(SIGTSTP, SIG_DFL);
  console_take_typed(false);
  console_raw_leave();
  ::raise(SIGTSTP);
  console_set_action(SIGTSTP, console_on_stop);
  console_continued = 0;
  console_take_back();
}

void console_end_if_signalled() {
  int signo = console_end_signal.load(std::memory_order_relaxed);
  if (signo != 0) throw EndRequest{128 + signo};
}

// Called where a key is awaited, the only place where a screen may be drawn
// again, and, before the first screen, where signals are checked.
void console_act_on_signals() {
  console_end_if_signalled();
  if (console_paused) return;
  bool redraw = false;
  if (console_stop_pending) {
    console_stop_pending = 0;
    console_suspend();
    redraw = true;
  }
  if (console_continued) {
    // Stopped and continued from outside (SIGSTOP, kill -CONT): whatever ran
    // meanwhile may have changed the terminal's modes and its screen.
    console_continued = 0;
    console_take_back();
    redraw = true;
  }
  if (console_resized) {
    console_resized = 0;
    redraw = true;
  }
  if (redraw) console_draw_all();
}

// ---- Key bytes ----------------------------------------------------------

int console_take_pushed() {
  if (console_pushed.empty()) return -1;
  unsigned char byte = static_cast<unsigned char>(console_pushed[0]);
  console_pushed.erase(0, 1);
  return byte;
}

// The signals that a phase waiting for no key acts on have come: before the first
// screen, all of them; while a screen is up, only those that end the program, the
// others being for the key wait.
bool console_phase_signal_pending() {
  return console_layers().empty() ? console_signal_pending()
                                  : console_end_signal.load(std::memory_order_relaxed) != 0;
}

// Sleeps until `fd` has something to read, or a watched signal has come that
// `pending` says is to be acted on; gives ppoll's result, -1 with errno set. The
// signals are blocked from the check of their flags until ppoll has begun to
// wait, so that one arriving in between still wakes it.
int console_sleep(int fd, pollfd& ready, bool (*pending)()) {
  const sigset_t watched = console_watched();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &watched, &before);
  if (pending()) {
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return 0;
  }
  ready = pollfd{fd, POLLIN, 0};
  int polled = ::ppoll(&ready, 1, nullptr, &before);
  int poll_error = errno;
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = poll_error;
  return polled;
}

// The key wait: sleeps until a byte comes, acting on each signal that arrives
// meanwhile.
unsigned char console_wait_byte() {
  for (;;) {
    console_act_on_signals();
    console_follow_size();
    // Once the screen is back, the keys held back come first, each as its byte.
    int held = console_take_held();
    if (held >= 0) return static_cast<unsigned char>(held);
    int pushed = console_take_pushed();
    if (pushed >= 0) return static_cast<unsigned char>(pushed);
    if (console_in < 0) throw EndRequest{0};

    pollfd ready{};
    int polled = console_sleep(console_in, ready, console_signal_pending);
    if (polled < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      throw EndRequest{0};
    }
    if (polled == 0) continue;
    if (ready.revents & POLLNVAL) throw EndRequest{0};

    unsigned char byte;
    ssize_t n = ::read(console_in, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    // End of input or a hard error: the terminal is gone.
    throw EndRequest{0};
  }
}

// A byte that follows within the gap of one sequence, or -1. The end of input
// counts as no byte here; the next key wait meets it again and ends.
int console_byte_soon() {
  int pushed = console_take_pushed();
  if (pushed >= 0) return pushed;
  if (console_in < 0) return -1;
  // A late answer to the width question is a sequence too, sent as the terminal
  // can, maybe in parts across a slow line: ESC alone must not leave the menu.
  const long now = console_now_ms();
  const long deadline = now + (now < console_late_answer_until ? kAnswerWaitMs : kSequenceGapMs);
  for (;;) {
    long left = deadline - console_now_ms();
    pollfd ready{console_in, POLLIN, 0};
    int polled = ::poll(&ready, 1, left > 0 ? static_cast<int>(left) : 0);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return -1;
    unsigned char byte;
    ssize_t n = ::read(console_in, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

class ConsoleKeyBytes final : public KeyBytes {
 public:
  unsigned char next() override { return console_wait_byte(); }
  int next_soon() override { return console_byte_soon(); }
  void push_back(unsigned char byte) override { console_pushed.insert(console_pushed.begin(), static_cast<char>(byte)); }
};

}  // namespace

// ---- The interface ------------------------------------------------------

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

void console_init(int in_fd, int out_fd) {
  std::setlocale(LC_CTYPE, "");
  auto charset = std::make_unique<Charset>(nl_langinfo(CODESET));
  if (charset->passes_through()) charset.reset();
  console_charset = std::move(charset);

  console_in = in_fd;
  console_out = out_fd;
  console_in_is_terminal = in_fd >= 0 && ::isatty(in_fd) && ::tcgetattr(in_fd, &console_saved) == 0;
  console_raw_on = false;
  console_started = false;
  console_paused = false;
  console_end_signal.store(0);
  console_stop_pending = 0;
  console_continued = 0;
  console_resized = 0;
  console_pushed.clear();
  console_late_answer_until = 0;
  console_narrow_reset();

  // Ctrl-\ too: its core dump would leave the index files and a raw terminal.
  for (int signo : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) console_set_action(signo, console_on_end);
  static bool registered = false;
  if (!registered) {
    std::atexit(console_restore);
    static std::terminate_handler before = std::set_terminate([] {
      console_restore();
      if (before) before();
      std::abort();
    });
    registered = true;
  }
}

bool console_has_terminal() { return console_in_is_terminal; }

int console_input() { return console_in; }

void console_write(std::string_view bytes) { console_put(bytes, true); }

void console_write_text(std::string_view bytes) { console_put(bytes, false); }

void console_start() {
  console_started = true;
  console_set_action(SIGTSTP, console_on_stop);
  console_set_action(SIGCONT, console_on_continue);
  console_set_action(SIGWINCH, console_on_resize);
  console_raw_enter();
}

void console_restore() {
  console_raw_leave();
  console_started = false;
}

void console_pause() {
  console_raw_leave();
  // The other program handles Ctrl-Z itself, and this one stops with it as a
  // job of the shell.
  if (console_started) console_set_action(SIGTSTP, SIG_DFL);
  console_paused = true;
}

void console_resume() {
  // The caller draws its screen again anyway.
  console_stop_pending = 0;
  console_continued = 0;
  console_resized = 0;
  console_paused = false;
  if (!console_started) return;
  console_set_action(SIGTSTP, console_on_stop);
  console_take_back();
}

int console_rows() { return console_size().ws_row; }

int console_columns() { return console_size().ws_col; }

void console_need_columns(int columns, std::string_view notice) {
  console_min_columns = columns;
  console_narrow_notice = notice;
}

bool console_probe_ambiguous_wide() {
  if (!console_utf8() || !console_raw_on || !::isatty(console_out)) return false;
  // "※" at column 1 leaves the cursor at column 3 where it is drawn two wide, at
  // column 2 elsewhere. It goes on the last row, whose number the answer then
  // gives too, so that a key that sends a report of its own is told from it.
  const int row = console_rows();
  std::string probe = "\x1b" "7";
  probe += row > 0 ? "\x1b[" + std::to_string(row) + ";1H" : "\r";
  probe += "\xE2\x80\xBB\x1b[6n";
  console_write_all(probe);
  const PositionWanted answer{row, 2, 3};
  std::string input;
  const long asked = console_now_ms();
  int column = 0;
  for (;;) {
    column = key_sequences_take_position_report(input, answer);
    if (column > 0) break;
    // An answer begun in time is awaited to its end, however its parts are spread.
    const long left =
        asked + (key_sequences_position_report_begun(input) ? kLateAnswerMs : kAnswerWaitMs) - console_now_ms();
    // What more could not be kept stays unread, for the key reader.
    const size_t room = kKeptMax - std::min(kKeptMax, console_pushed.size() + input.size());
    if (left <= 0 || room == 0) break;
    pollfd ready{console_in, POLLIN, 0};
    int polled = ::poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    char buffer[256];
    ssize_t n = ::read(console_in, buffer, std::min(room, sizeof buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    input.append(buffer, static_cast<size_t>(n));
  }
  // The row is as it was again, and the cursor where it was, in case something is
  // written before the screen.
  console_write_all("\r\x1b[K\x1b" "8");
  console_keep_input(input);
  if (column == 0) console_late_answer_until = asked + kLateAnswerMs;
  return column == 3;
}

void console_set_ambiguous_wide(bool wide) {
  if (console_utf8()) console_charset->set_ambiguous_wide(wide);
}

unsigned char console_read_byte() {
  ConsoleKeyBytes bytes;
  for (;;) {
    unsigned char key = key_sequences_read(bytes);
    if (console_key_acts(key)) return key;
    console_hold(key);
  }
}

unsigned char console_read_new_byte() {
  console_take_typed(false);
  std::string earlier = std::move(console_pushed);
  console_pushed.clear();
  unsigned char key = console_read_byte();
  console_pushed.insert(0, earlier);
  return key;
}

void console_check_signals() {
  console_end_if_signalled();
  if (console_layers().empty()) console_act_on_signals();
}

bool console_ending() { return console_end_signal.load(std::memory_order_relaxed) != 0; }

void console_wait_readable(int fd) {
  for (;;) {
    console_check_signals();
    pollfd ready{};
    int polled = console_sleep(fd, ready, console_phase_signal_pending);
    if (polled > 0 || (polled < 0 && errno != EINTR && errno != EAGAIN)) return;
  }
}

FileLimitScope::FileLimitScope() {
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &before);
  saved_ = before.sa_handler;
}

FileLimitScope::~FileLimitScope() { console_set_action(SIGXFSZ, saved_); }

RedrawScope::RedrawScope(std::function<void()> draw, bool overlay, std::string_view ending_keys, RowsNeeded rows) {
  console_layers().push_back(
      {this, std::move(draw), overlay, std::string(ending_keys), rows.rows, std::string(rows.notice)});
}

void RedrawScope::draw() const {
  if (console_notice_shown || console_notice_due()) {
    // The notice, or, when it goes, every screen under this one too.
    console_draw_all();
    return;
  }
  for (const RedrawLayer& layer : console_layers()) {
    if (layer.owner != this) continue;
    std::function<void()> draw = layer.draw;  // a drawing may open or close a scope
    draw();
    return;
  }
}

RedrawScope::~RedrawScope() {
  std::vector<RedrawLayer>& layers = console_layers();
  for (size_t i = layers.size(); i > 0; --i) {
    if (layers[i - 1].owner == this) {
      layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(i - 1));
      return;
    }
  }
}
