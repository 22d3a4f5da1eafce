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

// Writes `log` into the FIFO once zeb has opened it, and closes it; false when
// zeb never opens it or does not take it whole.
inline bool feed_fifo(const std::filesystem::path& path, const std::string& log) {
  int fd = -1;
  for (int tries = 0; tries < 1000 && fd < 0; ++tries) {
    fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // fails until there is a reader
    if (fd < 0) usleep(10 * 1000);
  }
  if (fd < 0) return false;
  fcntl(fd, F_SETFL, 0);
  size_t done = 0;
  while (done < log.size()) {
    ssize_t n = write(fd, log.data() + done, log.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  return done == log.size();
}
