// The console's key input: the key wait, the bytes given back to it, and the
// question of the terminal's width, whose answer is read among the keys. What
// the bytes mean is key_sequences.cc's business.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/console.h"
#include "platform/console_signals.h"
#include "platform/console_state.h"
#include "platform/key_sequences.h"
#include "platform/redraw.h"

namespace {

// Terminals send the bytes of one key's sequence together; a byte that comes
// later than this after an ESC belongs to the next key.
constexpr int kSequenceGapMs = 50;
// A terminal answers within a few milliseconds; one that never will must not
// hold the start up for long. One across a slow line may answer later, or in
// parts: until this long after the question its answer is still awaited.
constexpr int kAnswerWaitMs = 200;
constexpr int kLateAnswerMs = 1000;

long key_input_now_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// ---- The bytes given back -------------------------------------------------

// Bytes for the key reader, after the ones it already has.
void key_input_keep(std::string_view input) {
  console_pushed.append(input.substr(0, kKeptMax - std::min(kKeptMax, console_pushed.size())));
}

int key_input_take_pushed() {
  if (console_pushed.empty()) return -1;
  unsigned char byte = static_cast<unsigned char>(console_pushed[0]);
  console_pushed.erase(0, 1);
  return byte;
}

// ---- The key wait ---------------------------------------------------------

// Sleeps until a byte comes, acting on each signal that arrives meanwhile; a
// key held back for the screen comes whole.
Key key_input_wait_byte() {
  for (;;) {
    console_signals_act();
    redraw_follow_size();
    console_flush();
    // Once the screen is back, the keys held back come first, each as the key it was.
    Key held = redraw_take_held();
    if (held >= 0) return held;
    int pushed = key_input_take_pushed();
    if (pushed >= 0) return pushed;
    if (console_in < 0) throw EndRequest{0};

    pollfd ready{};
    int polled = console_signals_sleep_for_key(ready);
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
int key_input_byte_soon() {
  int pushed = key_input_take_pushed();
  if (pushed >= 0) return pushed;
  if (console_in < 0) return -1;
  // A late answer to the width question is a sequence too, sent as the terminal
  // can, maybe in parts across a slow line: ESC alone must not leave the menu.
  const long now = key_input_now_ms();
  const long deadline = now + (now < console_late_answer_until ? kAnswerWaitMs : kSequenceGapMs);
  for (;;) {
    long left = deadline - key_input_now_ms();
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

class KeyInputBytes final : public KeyBytes {
 public:
  Key next() override { return key_input_wait_byte(); }
  int next_soon() override { return key_input_byte_soon(); }
  void push_back(unsigned char byte) override { console_pushed.insert(console_pushed.begin(), static_cast<char>(byte)); }
};

}  // namespace

Key console_read_key() {
  KeyInputBytes bytes;
  for (;;) {
    Key key = key_sequences_read(bytes);
    if (redraw_key_acts(key)) return key;
    redraw_hold(key);
  }
}

// ---- The width question ---------------------------------------------------

bool console_probe_ambiguous_wide() {
  if (!console_utf8() || !console_raw_on || !::isatty(console_out)) return false;
  // "※" at column 1 leaves the cursor at column 3 where it is drawn two wide, at
  // column 2 elsewhere. It goes on the last row, whose number the answer then
  // gives too, so that a key that sends a report of its own is told from it.
  const int row = console_rows();
  std::string probe = "\x1b" "7";
  probe += row > 0 ? "\x1b[" + std::to_string(row) + ";1H" : "\r";
  probe += "\xE2\x80\xBB\x1b[6n";
  console_flush();
  console_write_all(probe);
  const PositionWanted answer{row, 2, 3};
  std::string input;
  const long asked = key_input_now_ms();
  int column = 0;
  for (;;) {
    column = key_sequences_take_position_report(input, answer);
    if (column > 0) break;
    // An answer begun in time is awaited to its end, however its parts are spread.
    const long left =
        asked + (key_sequences_position_report_begun(input) ? kLateAnswerMs : kAnswerWaitMs) - key_input_now_ms();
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
  key_input_keep(input);
  if (column == 0) console_late_answer_until = asked + kLateAnswerMs;
  return column == 3;
}
