#include "platform/descriptor_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "tests/file_bytes.h"
#include "tests/scratch_dir.h"

namespace {

std::string pattern(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>('a' + i % 23 + i / 4099 % 3);
  return bytes;
}

// Everything `fd` gives until its writer closes it.
std::string read_to_end(int fd) {
  std::string got;
  char piece[4096];
  for (ssize_t n; (n = read(fd, piece, sizeof piece)) != 0;) {
    if (n > 0) got.append(piece, static_cast<size_t>(n));
    else if (errno != EINTR) break;
  }
  return got;
}

// A pipe takes 64 KiB: a non-blocking writer of more is told so, takes what
// room there is, and waits for the reader to make more.
TEST(DescriptorIo, WriteAllWaitsForAFullNonBlockingPipe) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  const std::string bytes = pattern(1 << 20);
  std::string got;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    got = read_to_end(ends[0]);
  });
  EXPECT_TRUE(descriptor_write_all(ends[1], bytes.data(), bytes.size()));
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_TRUE(got == bytes) << got.size() << " bytes of " << bytes.size();
}

std::atomic<int> signals_taken{0};
void take_signal(int) { ++signals_taken; }

// A write that waits for room in a full pipe is cut short by each signal that
// comes meanwhile (no SA_RESTART), and is begun again each time.
TEST(DescriptorIo, WriteAllGoesOnAfterASignalCutsAWriteShort) {
  struct sigaction taking {}, saved {};
  taking.sa_handler = take_signal;
  sigemptyset(&taking.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &taking, &saved), 0);
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  // Filled to the brim, then blocking again.
  ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  std::string filler;
  const std::string block(4096, 'f');
  while (write(ends[1], block.data(), block.size()) > 0) filler += block;
  ASSERT_EQ(fcntl(ends[1], F_SETFL, 0), 0);

  const std::string bytes = pattern(100);
  const pthread_t writer = pthread_self();
  signals_taken = 0;
  std::string got;
  std::thread interrupter([&] {
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      pthread_kill(writer, SIGUSR1);
    }
    got = read_to_end(ends[0]);
  });
  EXPECT_TRUE(descriptor_write_all(ends[1], bytes.data(), bytes.size()));
  close(ends[1]);
  interrupter.join();
  close(ends[0]);
  sigaction(SIGUSR1, &saved, nullptr);
  EXPECT_EQ(signals_taken.load(), 5);
  EXPECT_TRUE(got == filler + bytes) << got.size() << " bytes of " << filler.size() + bytes.size();
}

// At an offset the descriptor's position stays where it was; at the position
// it moves on past the bytes.
TEST(DescriptorIo, WriteAllAtAnOffsetOrAtThePosition) {
  struct Case {
    int64_t position;
    int64_t at;
    std::string file;
    int64_t position_after;
  } cases[] = {
      {0, 2, std::string("abXYef"), 0},
      {1, 8, std::string("abcdef\0\0XY", 10), 1},
      {3, kAtPosition, std::string("abcXYf"), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    ScratchDir dir;
    write_bytes("file", "abcdef");
    int fd = open("file", O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, c.position, SEEK_SET), c.position);
    EXPECT_TRUE(descriptor_write_all(fd, "XY", 2, c.at));
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), c.position_after);
    close(fd);
    EXPECT_EQ(read_bytes("file"), c.file);
  }
}

// The callers tell a full disk from the rest by errno.
TEST(DescriptorIo, AWriteThatFailsLeavesTheSystemsReason) {
  struct Case {
    const char* path;
    int flags;
    int64_t at;
    int error;
  } cases[] = {
      {"/dev/full", O_WRONLY, kAtPosition, ENOSPC},
      {"/dev/full", O_WRONLY, 0, ENOSPC},
      {"/dev/null", O_RDONLY, kAtPosition, EBADF},
      {"/dev/null", O_RDONLY, 5, EBADF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.at));
    int fd = open(c.path, c.flags | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_FALSE(descriptor_write_all(fd, "bytes", 5, c.at));
    EXPECT_EQ(errno, c.error);
    close(fd);
  }
}

// Under a file-size limit a write that crosses it is taken up to the limit, and
// the rest fails as the limit says, SIGXFSZ ignored as a FileLimitScope does.
TEST(DescriptorIo, AWriteCutShortGoesOnFromWhereItStopped) {
  struct sigaction ignoring {}, saved_action {};
  ignoring.sa_handler = SIG_IGN;
  sigemptyset(&ignoring.sa_mask);
  ASSERT_EQ(sigaction(SIGXFSZ, &ignoring, &saved_action), 0);
  rlimit saved_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  for (int64_t at : {int64_t{2}, kAtPosition}) {
    SCOPED_TRACE(at);
    ScratchDir dir;
    int fd = open("file", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    if (at == kAtPosition) {
      ASSERT_EQ(lseek(fd, 2, SEEK_SET), 2);
    }
    rlimit limit = saved_limit;
    limit.rlim_cur = 6;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    errno = 0;
    const bool written = descriptor_write_all(fd, "0123456789", 10, at);
    const int error = errno;
    setrlimit(RLIMIT_FSIZE, &saved_limit);
    close(fd);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(read_bytes("file"), std::string("\0\0" "0123", 6));
  }
  sigaction(SIGXFSZ, &saved_action, nullptr);
}

// A stream's reader waits for it in its own way: a read of a pipe with no bytes
// yet says so at once, and one whose writer has gone reads as ended.
TEST(DescriptorIo, AReadGivesWhatTheSystemGives) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  char out[16];
  errno = 0;
  EXPECT_EQ(descriptor_read(ends[0], out, sizeof out), -1);
  EXPECT_EQ(errno, EAGAIN);
  ASSERT_EQ(write(ends[1], "abc", 3), 3);
  EXPECT_EQ(descriptor_read(ends[0], out, sizeof out), 3);
  EXPECT_EQ(std::string(out, 3), "abc");
  close(ends[1]);
  EXPECT_EQ(descriptor_read(ends[0], out, sizeof out), 0);
  close(ends[0]);
}

TEST(DescriptorIo, AReadAtAnOffsetLeavesThePositionAlone) {
  ScratchDir dir;
  write_bytes("file", "abcdef");
  int fd = open("file", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  char out[16];
  EXPECT_EQ(descriptor_read_at(fd, 2, out, 3), 3);
  EXPECT_EQ(std::string(out, 3), "cde");
  EXPECT_EQ(descriptor_read_at(fd, 4, out, sizeof out), 2);
  EXPECT_EQ(descriptor_read_at(fd, 6, out, sizeof out), 0);
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0);
  close(fd);
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  EXPECT_EQ(descriptor_read_at(pipe_ends[0], 0, out, sizeof out), -1);  // a pipe has no offsets
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

}  // namespace
