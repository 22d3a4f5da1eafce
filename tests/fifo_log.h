// A log handed to zeb through a FIFO and written only when the test says, so that
// a test can type while zeb still waits for its log, as it would for a slow
// stream.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/run_program.h"
#include "tests/terminal.h"

// Open to all, as some tests run zeb as another user.
inline void make_fifo(const std::filesystem::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0) << path; }

// zeb with no settings in `dir`, started in `t` on the FIFO `fifo` made there, and
// on until its banner shows: it now waits for the log.
inline void start_on_fifo(Terminal& t, const std::filesystem::path& dir, const std::string& fifo = "news.fifo") {
  install_zeb(dir.string(), "");
  ASSERT_NO_FATAL_FAILURE(make_fifo(dir / fifo));
  t.start("exec ./zeb " + fifo, {"LC_ALL=C.UTF-8"}, dir.string());
  ASSERT_TRUE(t.wait_for_text("PELICOM")) << t.screen();
}

// The writing end of the FIFO once zeb has opened it for reading, blocking as
// writes do; -1 when zeb never opens it.
inline int open_fifo_writer(const std::filesystem::path& path) {
  for (int tries = 0; tries < 1000; ++tries) {
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // fails until there is a reader
    if (fd >= 0) {
      fcntl(fd, F_SETFL, 0);
      return fd;
    }
    usleep(10 * 1000);
  }
  return -1;
}

// Whether zeb took all of `bytes`.
inline bool write_fifo(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done == bytes.size();
}

// Writes `log` into the FIFO once zeb has opened it, and closes it; false when
// zeb never opens it or does not take it whole.
inline bool feed_fifo(const std::filesystem::path& path, const std::string& log) {
  const int fd = open_fifo_writer(path);
  if (fd < 0) return false;
  const bool whole = write_fifo(fd, log);
  close(fd);
  return whole;
}
