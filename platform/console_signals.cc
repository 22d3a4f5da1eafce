// The signals that end, stop, continue or resize the program, and its life on
// the terminal around them: the console started and put back, paused for another
// program and resumed, stopped by Ctrl-Z, the masked waits that a signal wakes.
#include "platform/console_signals.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>

#include "platform/console.h"
#include "platform/console_state.h"
#include "platform/redraw.h"

namespace {

bool console_signals_started = false;  // the screens want raw keys
// Read by the scanning threads too, which take no signal.
std::atomic<int> console_signals_end{0};
static_assert(std::atomic<int>::is_always_lock_free, "set in a signal handler");
volatile sig_atomic_t console_signals_stop_pending = 0;
volatile sig_atomic_t console_signals_continued = 0;
volatile sig_atomic_t console_signals_resized = 0;

// ---- The handlers and the masked wait -------------------------------------

void console_signals_on_end(int signo) {
  int none = 0;
  console_signals_end.compare_exchange_strong(none, signo, std::memory_order_relaxed);
}
void console_signals_on_stop(int) { console_signals_stop_pending = 1; }
void console_signals_on_continue(int) { console_signals_continued = 1; }
void console_signals_on_resize(int) { console_signals_resized = 1; }

// No SA_RESTART: a signal must wake the key wait.
void console_signals_set_action(int signo, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  ::sigaction(signo, &action, nullptr);
}

bool console_signals_ending() { return console_signals_end.load(std::memory_order_relaxed) != 0; }

// A signal has come that the key wait acts on.
bool console_signals_pending() {
  if (console_signals_ending()) return true;
  if (console_paused) return false;
  return console_signals_stop_pending || console_signals_continued || console_signals_resized;
}

// The signals that a phase waiting for no key acts on have come: before the first
// screen, all of them; while a screen is up, only those that end the program, the
// others being for the key wait.
bool console_signals_phase_pending() {
  return redraw_has_screen() ? console_signals_ending() : console_signals_pending();
}

// Sleeps until `fd` has something to read, or a watched signal has come that
// `pending` says is to be acted on; gives ppoll's result, -1 with errno set. The
// signals are blocked from the check of their flags until ppoll has begun to
// wait, so that one arriving in between still wakes it.
int console_signals_sleep(int fd, pollfd& ready, bool (*pending)()) {
  // The signals whose flags the waits act on.
  sigset_t watched;
  sigemptyset(&watched);
  for (int signo : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&watched, signo);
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

void console_signals_end_if_signalled() {
  int signo = console_signals_end.load(std::memory_order_relaxed);
  if (signo != 0) throw EndRequest{128 + signo};
}

// ---- Suspension -----------------------------------------------------------

// Raw again after the terminal was another's (the shell's, the editor's): the
// keys typed before this moment came in that one's modes.
void console_signals_take_back() {
  if (!console_signals_started) return;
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
void console_signals_suspend() {
  // Out with what the screen held: the page the last key drew, then the clear.
  if (redraw_has_screen()) console_put(kClearScreen, true);
  console_flush();
  if (console_in_is_terminal) {
    while (::tcdrain(console_in) < 0 && errno == EINTR) {
    }
  }
  console_signals_set_action(SIGTSTP, SIG_DFL);
  console_take_typed(false);
  console_raw_leave();
  ::raise(SIGTSTP);
  console_signals_set_action(SIGTSTP, console_signals_on_stop);
  console_signals_continued = 0;
  console_signals_take_back();
}

}  // namespace

// ---- For the key wait -----------------------------------------------------

void console_signals_act() {
  console_signals_end_if_signalled();
  if (console_paused) return;
  bool redraw = false;
  if (console_signals_stop_pending) {
    console_signals_stop_pending = 0;
    console_signals_suspend();
    redraw = true;
  }
  if (console_signals_continued) {
    // Stopped and continued from outside (SIGSTOP, kill -CONT): whatever ran
    // meanwhile may have changed the terminal's modes and its screen.
    console_signals_continued = 0;
    console_signals_take_back();
    redraw = true;
  }
  if (console_signals_resized) {
    console_signals_resized = 0;
    redraw = true;
  }
  if (redraw) redraw_all();
}

int console_signals_sleep_for_key(pollfd& ready) {
  return console_signals_sleep(console_in, ready, console_signals_pending);
}

// ---- The program's life on the terminal -----------------------------------

void console_init(int in_fd, int out_fd) {
  console_open(in_fd, out_fd);
  console_signals_started = false;
  console_paused = false;
  console_signals_end.store(0);
  console_signals_stop_pending = 0;
  console_signals_continued = 0;
  console_signals_resized = 0;
  console_pushed.clear();
  console_late_answer_until = 0;
  redraw_reset();

  // Ctrl-\ too: its core dump would leave the index files and a raw terminal.
  for (int signo : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) console_signals_set_action(signo, console_signals_on_end);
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

void console_start() {
  console_signals_started = true;
  console_signals_set_action(SIGTSTP, console_signals_on_stop);
  console_signals_set_action(SIGCONT, console_signals_on_continue);
  console_signals_set_action(SIGWINCH, console_signals_on_resize);
  console_raw_enter();
}

void console_restore() {
  // Held output goes out in the modes it was drawn for, and never after them.
  console_flush();
  console_raw_leave();
  console_signals_started = false;
}

void console_pause() {
  console_flush();
  console_raw_leave();
  // Until the console resumes, SIGTSTP at its default stops this process at
  // once, the terminal already in the shell's modes; the handler's flag would
  // only be cleared by console_resume. A wait for the other program that
  // blocks SIGTSTP takes its stops, and the other program's, itself.
  if (console_signals_started) console_signals_set_action(SIGTSTP, SIG_DFL);
  console_paused = true;
}

void console_resume() {
  // The caller draws its screen again anyway.
  console_signals_stop_pending = 0;
  console_signals_continued = 0;
  console_signals_resized = 0;
  console_paused = false;
  if (!console_signals_started) return;
  console_signals_set_action(SIGTSTP, console_signals_on_stop);
  console_signals_take_back();
}

// ---- The phases that wait for no key --------------------------------------

void console_check_signals() {
  console_signals_end_if_signalled();
  if (!redraw_has_screen()) console_signals_act();
}

bool console_ending() { return console_signals_ending(); }

void console_wait_readable(int fd) {
  console_flush();
  for (;;) {
    console_check_signals();
    pollfd ready{};
    int polled = console_signals_sleep(fd, ready, console_signals_phase_pending);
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

FileLimitScope::~FileLimitScope() { console_signals_set_action(SIGXFSZ, saved_); }
