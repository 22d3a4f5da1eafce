// ConsoleForTest puts the console on a fresh pseudo-terminal (or on pipes, or its
// output on a packet socket) for one test, in the locale asked for, and leaves the test process as it found it: the
// console back on standard output with no input, the signal dispositions, the
// locale and LC_ALL as before. For the tests only; nothing of the program
// includes it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "tests/shown_bytes.h"

class ConsoleForTest {
 public:
  // `packets`: the keys and the window's size on a pty, the output on a socket
  // that keeps each write one packet, so that a test sees how the console cut
  // what it wrote (writes()).
  enum class On { pty, pipes, packets };

  explicit ConsoleForTest(const char* locale = "C", On on = On::pty) {
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], nullptr, &dispositions_[i]);
    if (const char* old = std::getenv("LC_ALL")) old_lc_all_ = old;
    old_locale_ = std::setlocale(LC_CTYPE, nullptr);
    setenv("LC_ALL", locale, 1);
    if (on == On::pty) {
      EXPECT_EQ(openpty(&input_, &slave_, nullptr, nullptr, nullptr), 0);
      output_ = input_;
      console_in_ = console_out_ = slave_;
    } else if (on == On::packets) {
      EXPECT_EQ(openpty(&input_, &slave_, nullptr, nullptr, nullptr), 0);
      console_in_ = slave_;
      int packets[2];
      EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, packets), 0);
      output_ = packets[0];
      console_out_ = packets[1];
    } else {
      int in[2], out[2];
      EXPECT_EQ(pipe(in), 0);
      EXPECT_EQ(pipe(out), 0);
      console_in_ = in[0];
      input_ = in[1];
      output_ = out[0];
      console_out_ = out[1];
    }
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    console_init(console_in_, console_out_);
    // A key wait that never ends ends the test process instead of hanging it.
    alarm(30);
  }

  ~ConsoleForTest() {
    alarm(0);
    console_restore();
    setenv("LC_ALL", "C", 1);
    console_init(-1, 1);
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &dispositions_[i], nullptr);
    if (old_lc_all_) setenv("LC_ALL", old_lc_all_->c_str(), 1);
    else unsetenv("LC_ALL");
    std::setlocale(LC_CTYPE, old_locale_.c_str());
    int fds[] = {input_, output_, console_in_, console_out_};
    for (size_t i = 0; i < std::size(fds); ++i) {
      bool seen = std::find(fds, fds + i, fds[i]) != fds + i;
      if (fds[i] >= 0 && !seen) close(fds[i]);
    }
  }
  ConsoleForTest(const ConsoleForTest&) = delete;
  ConsoleForTest& operator=(const ConsoleForTest&) = delete;

  // The console's side of the pty (-1 on pipes).
  int terminal() const { return slave_; }
  // The far side of the pty: keys are written to it, the screen read from it.
  int master() const { return input_; }

  // Bytes as the keyboard sends them.
  void send(std::string_view bytes) const {
    ASSERT_EQ(write(input_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The keyboard is gone: the pty's far side or the pipe's writer is closed.
  void close_input() {
    close(input_);
    if (output_ == input_) output_ = -1;
    input_ = -1;
  }

  // What has reached the screen so far. On a pty the bytes take their way
  // through the line discipline, so it waits, within bounds, for `at_least` bytes.
  std::string output(size_t at_least = 0) const {
    std::string seen;
    for (int waits = 0; waits < 100; ++waits) {
      char buffer[4096];
      ssize_t n;
      while ((n = read(output_, buffer, sizeof buffer)) > 0) seen.append(buffer, static_cast<size_t>(n));
      if (seen.size() >= at_least) break;
      pollfd ready{output_, POLLIN, 0};
      poll(&ready, 1, 50);
    }
    return seen;
  }

  // On packets: every write the console has made so far and not yet taken, one
  // string each, in order.
  std::vector<std::string> writes() const {
    std::vector<std::string> made;
    std::string packet(1 << 20, '\0');
    ssize_t n;
    while ((n = recv(output_, packet.data(), packet.size(), MSG_DONTWAIT)) >= 0) {
      made.push_back(packet.substr(0, static_cast<size_t>(n)));
    }
    return made;
  }

  termios modes() const {
    termios t{};
    EXPECT_EQ(tcgetattr(slave_, &t), 0);
    return t;
  }

 private:
  static constexpr std::array<int, 7> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT,
                                                  SIGTSTP, SIGCONT, SIGWINCH};
  struct sigaction dispositions_[kSignals.size()] {};
  std::optional<std::string> old_lc_all_;
  std::string old_locale_;
  int slave_ = -1;
  int input_ = -1;   // where keys are written
  int output_ = -1;  // where the screen is read
  int console_in_ = -1;
  int console_out_ = -1;
};

// Field by field, so that a difference names itself; empty when none.
inline std::string console_modes_difference(const termios& a, const termios& b) {
  std::string differs;
  if (a.c_iflag != b.c_iflag) differs += " c_iflag";
  if (a.c_oflag != b.c_oflag) differs += " c_oflag";
  if (a.c_cflag != b.c_cflag) differs += " c_cflag";
  if (a.c_lflag != b.c_lflag) differs += " c_lflag";
  for (size_t i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) differs += " c_cc[" + std::to_string(i) + "]";
  }
  if (cfgetispeed(&a) != cfgetispeed(&b)) differs += " ispeed";
  if (cfgetospeed(&a) != cfgetospeed(&b)) differs += " ospeed";
  return differs;
}

inline bool console_modes_are_raw(const termios& t) {
  return !(t.c_lflag & (ECHO | ICANON)) && (t.c_lflag & ISIG) && !(t.c_iflag & (ICRNL | IXON)) &&
         (t.c_oflag & OPOST) && (t.c_oflag & ONLCR) && t.c_cc[VMIN] == 1 && t.c_cc[VTIME] == 0;
}
