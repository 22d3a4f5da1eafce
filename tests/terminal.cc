#include "tests/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

// The longest the harness sleeps in one poll, so that a child that ends without a
// word (while something else still holds the pty) is noticed soon.
constexpr int kPollSliceMs = 10;

int ms_until(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

std::runtime_error system_error(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

void append_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// libvterm marks the right half of a double-width character with this.
constexpr uint32_t kWideRightHalf = static_cast<uint32_t>(-1);

// libvterm cannot be set to draw the characters of ambiguous width two columns
// wide, but it draws every character of plane 2 so: for a terminal set that way
// each such character goes to it as the one of plane 2 at this distance, and is
// read back as itself. The program never writes plane 2 (CP932 has none of it).
constexpr uint32_t kWideStandIn = 0x20000;

// The ambiguous characters that CP932 holds lie in these ranges, and these ranges
// hold no other character of CP932.
bool is_ambiguous(uint32_t c) {
  static const uint32_t kRanges[][2] = {
      {0x00A7, 0x00A8}, {0x00B0, 0x00B1}, {0x00B4, 0x00B4}, {0x00B6, 0x00B6}, {0x00D7, 0x00D7},
      {0x00F7, 0x00F7}, {0x0391, 0x03C9}, {0x0401, 0x0451}, {0x2010, 0x266F}, {0xE000, 0xF8FF},
  };
  for (const auto& range : kRanges) {
    if (c >= range[0] && c <= range[1]) return true;
  }
  return false;
}

std::string cell_text(const VTermScreenCell& cell) {
  if (cell.chars[0] == kWideRightHalf) return "";
  if (cell.chars[0] == 0) return " ";
  std::string out;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    uint32_t c = cell.chars[i];
    append_utf8(out, c >= kWideStandIn && c < kWideStandIn + 0x10000 ? c - kWideStandIn : c);
  }
  return out;
}

// The child's environment: only what the test asks for, so that the developer's
// own locale never decides what a test sees.
std::vector<std::string> child_environment(const std::vector<std::string>& additions) {
  std::vector<std::string> env;
  for (const char* name : {"PATH", "HOME"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  env.push_back("TERM=xterm-256color");
  for (const std::string& entry : additions) {
    std::string_view name = std::string_view(entry).substr(0, entry.find('=') + 1);
    auto same = std::find_if(env.begin(), env.end(),
                             [&](const std::string& e) { return e.starts_with(name); });
    if (same != env.end()) {
      *same = entry;
    } else {
      env.push_back(entry);
    }
  }
  return env;
}

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void exec_child(int master, int slave, const char* cwd, char* const argv[],
                             char* const envp[]) {
  close(master);
  if (login_tty(slave) != 0) _exit(127);
  // Dispositions and the mask survive exec; a test runner started in the
  // background ignores SIGINT, which would hide the program's own handling.
  struct sigaction deflt {};
  deflt.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &deflt, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (cwd[0] != '\0' && chdir(cwd) != 0) {
    static const char message[] = "terminal harness: cannot chdir\n";
    [[maybe_unused]] ssize_t ignored = write(2, message, sizeof message - 1);
    _exit(127);
  }
  execve("/bin/sh", argv, envp);
  _exit(127);
}

}  // namespace

// ---- Life of the child ----

Terminal::Terminal(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, on_vterm_output, this);
  screen_ = vterm_obtain_screen(vt_);
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.sb_pushline = on_pushline;
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

Terminal::~Terminal() {
  if (pid_ > 0 && !reaped_) {
    // The shell's background jobs share its process group; the second kill covers
    // a child killed before its setsid.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) close(master_);
  vterm_free(vt_);
}

void Terminal::start(const std::string& command_line, const std::vector<std::string>& env,
                     const std::string& cwd) {
  if (pid_ > 0) throw std::logic_error("Terminal::start called twice");
  std::vector<std::string> env_strings = child_environment(env);
  std::vector<char*> envp;
  for (std::string& entry : env_strings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string sh = "sh", dash_c = "-c", command = command_line;
  char* argv[] = {sh.data(), dash_c.data(), command.data(), nullptr};

  int slave = -1;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  // A new pty comes in the kernel's cooked modes; they are what the program must
  // leave behind, so record them before the child can touch them.
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw system_error("openpty");
  if (tcgetattr(slave, &before_) != 0) throw system_error("tcgetattr");
  fcntl(master_, F_SETFD, FD_CLOEXEC);

  pid_ = fork();
  if (pid_ < 0) throw system_error("fork");
  if (pid_ == 0) exec_child(master_, slave, cwd.c_str(), argv, envp.data());
  // From here on only the child holds the slave, so its end reads as EIO.
  close(slave);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

void Terminal::send(std::string_view bytes) {
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      throw system_error("writing keys to the pty");
    } else if (Clock::now() > deadline) {
      throw std::runtime_error("the program takes no more keys");
    } else {
      // The program may be blocked on writing its screen; read it so it can go on.
      pump(kPollSliceMs);
    }
  }
}

void Terminal::signal(int sig) {
  // Once reaped the pid may belong to someone else.
  if (pid_ > 0 && !reap()) kill(pid_, sig);
}

bool Terminal::signal_foreground(int sig) {
  // The master reads the foreground group of its slave.
  pid_t group = master_ >= 0 ? tcgetpgrp(master_) : -1;
  return group > 0 && kill(-group, sig) == 0;
}

void Terminal::resize(int rows, int cols) {
  if (master_ >= 0) drain();
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
  if (master_ >= 0) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) throw system_error("TIOCSWINSZ");
  }
}

void Terminal::hang_up() {
  if (master_ < 0) return;
  drain();
  close(master_);
  master_ = -1;
  pty_closed_ = true;
  hung_up_ = true;
}

// ---- Reading the output ----

bool Terminal::reap() {
  if (reaped_ || pid_ <= 0) return reaped_;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  reaped_ = true;
  exit_status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  return true;
}

// Reads whatever is there without waiting. Linux answers EIO, not end of file,
// once the last slave descriptor is closed and the buffer is empty; a read that
// finds nothing flushes the kernel's pending pty work first, so nothing written
// before the child ended is lost.
void Terminal::drain() {
  char buffer[4096];
  while (!pty_closed_) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, static_cast<size_t>(n));
      feed(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else {
      pty_closed_ = true;
    }
  }
}

// A character whose bytes come in two reads waits for the rest: libvterm (0.1.4)
// draws one given to it in two parts as something else. For a terminal set for
// East Asian widths, the ambiguous characters go to libvterm as their stand-ins.
void Terminal::feed(const char* bytes, size_t n) {
  std::string in = utf8_pending_ + std::string(bytes, n);
  utf8_pending_.clear();
  std::string out;
  for (size_t at = 0; at < in.size();) {
    const auto lead = static_cast<unsigned char>(in[at]);
    const size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    if (at + length > in.size()) {
      const auto continues = [](char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; };
      if (std::all_of(in.begin() + static_cast<std::ptrdiff_t>(at) + 1, in.end(), continues)) {
        utf8_pending_ = in.substr(at);
        break;
      }
      out += in[at++];  // no character's beginning: a byte of its own
      continue;
    }
    uint32_t c = lead & (0x7Fu >> length);
    bool whole = true;
    for (size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(in[at + i]);
      whole = whole && (next & 0xC0) == 0x80;
      c = c << 6 | (next & 0x3Fu);
    }
    if (ambiguous_wide_ && length > 1 && whole && is_ambiguous(c)) {
      append_utf8(out, kWideStandIn + c);
    } else {
      out.append(in, at, length);
    }
    at += length;
  }
  vterm_input_write(vt_, out.data(), out.size());
}

// Waits up to wait_ms for output and takes it in; says whether any came.
bool Terminal::pump(int wait_ms) {
  if (master_ < 0 && !hung_up_) throw std::logic_error("Terminal used before start");
  reap();
  if (pty_closed_) {
    // A closed master polls as ready forever; just let the time pass.
    if (wait_ms > 0 && !reaped_) poll(nullptr, 0, wait_ms);
    return false;
  }
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, wait_ms) <= 0) return false;
  size_t before = output_.size();
  drain();
  return output_.size() > before;
}

bool Terminal::wait_for(const std::function<bool()>& condition, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (condition()) return true;
    if (pty_closed_ && reaped_) return false;  // nothing can change any more
    int left = ms_until(deadline);
    if (left == 0) return false;
    pump(std::min(left, kPollSliceMs));
  }
}

bool Terminal::wait_for_text(std::string_view utf8, int timeout_ms) {
  return wait_for(
      [&] {
        for (int r = 1; r <= rows_; ++r) {
          if (row(r).find(utf8) != std::string::npos) return true;
        }
        return false;
      },
      timeout_ms);
}

bool Terminal::wait_quiet(int quiet_ms, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  auto quiet_until = Clock::now() + std::chrono::milliseconds(quiet_ms);
  for (;;) {
    if (pty_closed_) return true;
    int quiet_left = ms_until(quiet_until);
    if (quiet_left == 0) return true;
    int left = ms_until(deadline);
    if (left == 0) return false;
    if (pump(std::min(quiet_left, left))) {
      quiet_until = Clock::now() + std::chrono::milliseconds(quiet_ms);
    }
  }
}

bool Terminal::wait_exit(int timeout_ms) {
  if (!wait_for([&] { return reap(); }, timeout_ms)) return false;
  drain();
  return true;
}

int Terminal::on_pushline(int, const VTermScreenCell*, void* user) {
  ++static_cast<Terminal*>(user)->scrolled_lines_;
  return 1;
}

// Answers to the program's queries (cursor position, device attributes) go back
// as a terminal's would. Lost if the pty is full, which no query fills.
void Terminal::on_vterm_output(const char* bytes, size_t len, void* user) {
  auto* self = static_cast<Terminal*>(user);
  if (self->answers_ && self->master_ >= 0 && !self->pty_closed_) {
    [[maybe_unused]] ssize_t ignored = write(self->master_, bytes, len);
  }
}

// ---- The screen ----

VTermScreenCell Terminal::cell(int r, int c) const {
  if (r < 1 || r > rows_ || c < 1 || c > cols_) {
    throw std::out_of_range("no cell " + std::to_string(r) + "," + std::to_string(c));
  }
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
  return cell;
}

std::string Terminal::row(int r) const {
  std::string text;
  for (int c = 1; c <= cols_; ++c) text += cell_text(cell(r, c));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Terminal::screen() const {
  std::string text;
  for (int r = 1; r <= rows_; ++r) {
    if (r > 1) text += '\n';
    text += row(r);
  }
  return text;
}

std::string Terminal::text_at(int r, int c) const { return cell_text(cell(r, c)); }

bool Terminal::reverse_at(int r, int c) const { return cell(r, c).attrs.reverse; }

// libvterm 0.1.4 keeps a colour set by SGR 30-37 or 38;5 as a palette index, and
// the default colour as an RGB value flagged as default.
int Terminal::fg_index(int r, int c) const {
  VTermColor fg = cell(r, c).fg;
  if (VTERM_COLOR_IS_DEFAULT_FG(&fg)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&fg)) return fg.indexed.idx;
  return -2;
}

Terminal::Position Terminal::cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row + 1, pos.col + 1};
}

// ---- The terminal's modes ----

// On Linux tcgetattr on the master reads the slave's modes, and still does after
// the child has closed the slave: so no slave descriptor is kept here, which
// would hold back the EIO that marks the end of output. Every control character
// is compared, not only VMIN and VTIME: restoring means restoring all of them.
std::string Terminal::termios_difference() const {
  if (master_ < 0) return hung_up_ ? "hung up" : "not started";
  termios now{};
  if (tcgetattr(master_, &now) != 0) return std::string("tcgetattr: ") + std::strerror(errno);
  std::string difference;
  auto compare = [&](const std::string& name, unsigned long was, unsigned long is) {
    if (was == is) return;
    char line[96];
    std::snprintf(line, sizeof line, "%s 0x%lx -> 0x%lx\n", name.c_str(), was, is);
    difference += line;
  };
  compare("c_iflag", before_.c_iflag, now.c_iflag);
  compare("c_oflag", before_.c_oflag, now.c_oflag);
  compare("c_cflag", before_.c_cflag, now.c_cflag);
  compare("c_lflag", before_.c_lflag, now.c_lflag);
  for (int i = 0; i < NCCS; ++i) {
    std::string name = i == VMIN ? "VMIN" : i == VTIME ? "VTIME" : std::to_string(i);
    compare("c_cc[" + name + "]", before_.c_cc[i], now.c_cc[i]);
  }
  return difference;
}

std::vector<std::string> screen_rows(const Terminal& t) {
  std::vector<std::string> all;
  for (int r = 1; r <= t.rows(); ++r) all.push_back(t.row(r));
  return all;
}

int highlighted_row(const Terminal& t) {
  for (int r = 2; r <= t.rows(); ++r) {
    if (t.reverse_at(r, 1)) return r;
  }
  return 0;
}
