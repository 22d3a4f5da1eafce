/*
 * Checks the descriptor functions against what the system itself reports through fcntl, lseek,
 * stat and errno, on real files, a directory, a FIFO, a pipe and a pseudo-terminal. Each test
 * makes its ScratchDir before it uses a relative name such as "fifo" or "file". Failing calls are
 * covered beside the working ones.
 */
#include "platform/descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/descriptor_io.h"
#include "tests/file_bytes.h"
#include "tests/scratch_dir.h"

namespace {

// Needs an open descriptor: for a bad one F_GETFD gives -1, which has the FD_CLOEXEC bit set and
// would count as true, so both callers assert on the number first.
bool closed_on_exec(int fd) { return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

// The log's open must not wait for a FIFO's writer, and what it opens is no
// program's but this one's.
TEST(Descriptor, OpenWithoutWaitingDoesNotWaitForAFifosWriter) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  int fd = descriptor_open_without_waiting("fifo");
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(closed_on_exec(fd));
  char out[4];
  EXPECT_EQ(descriptor_read(fd, out, sizeof out), 0);  // no writer yet
  // A write-only open of a FIFO waits until there is a reader; fd already is one, so this returns
  // at once.
  int writer = open("fifo", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  errno = 0;
  EXPECT_EQ(descriptor_read(fd, out, sizeof out), -1);  // a writer, no bytes yet
  EXPECT_EQ(errno, EAGAIN);
  close(writer);
  descriptor_close(fd);

  errno = 0;
  EXPECT_EQ(descriptor_open_without_waiting("missing"), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(Descriptor, ADuplicateSharesThePositionFromTheLowestNumberAskedFor) {
  ScratchDir dir;
  write_bytes("file", "abcdef");
  int fd = open("file", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct Case {
    DuplicateRules rules;
    bool closed_on_exec;
  } cases[] = {
      {{}, true},
      {{.lowest = 20}, true},
      {{.lowest = 3, .inherited = true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules.lowest);
    int copy = descriptor_duplicate(fd, c.rules);
    ASSERT_GE(copy, c.rules.lowest);
    EXPECT_EQ(closed_on_exec(copy), c.closed_on_exec);
    // Moved through fd but read through copy: from offset 2 the two bytes are "cd", which leaves
    // both at 4. The rewind through copy must then show as 0 on fd.
    ASSERT_EQ(lseek(fd, 2, SEEK_SET), 2);
    char out[2];
    EXPECT_EQ(descriptor_read(copy, out, sizeof out), 2);
    EXPECT_EQ(std::string(out, 2), "cd");
    EXPECT_TRUE(descriptor_rewind(copy));
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0);
    descriptor_close(copy);
  }
  close(fd);
}

TEST(Descriptor, FactsAreWhatTheSystemSays) {
  ScratchDir dir;
  write_bytes("file", "abcdef");
  int file = open("file", O_RDWR | O_CLOEXEC);
  int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  struct stat st {};
  ASSERT_EQ(stat("file", &st), 0);

  struct Case {
    const char* what;
    int fd;
    bool known, regular, directory, terminal;
  } cases[] = {
      {"file", file, true, true, false, false},
      {"directory", folder, true, false, true, false},
      {"pipe", ends[0], true, false, false, false},
      {"terminal", slave, true, false, false, true},
      {"closed", -1, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DescriptorFacts facts = descriptor_facts(c.fd);
    EXPECT_EQ(facts.known, c.known);
    EXPECT_EQ(facts.regular, c.regular);
    EXPECT_EQ(facts.directory, c.directory);
    EXPECT_EQ(descriptor_is_terminal(c.fd), c.terminal);
  }
  const DescriptorFacts facts = descriptor_facts(file);
  EXPECT_EQ(facts.size, 6);
  EXPECT_EQ(facts.inode, st.st_ino);

  // Cuts the 6 bytes to 2 through the open descriptor; the size and the contents read by name must
  // both agree. A pipe has no length to set, so the same call on one fails.
  EXPECT_TRUE(descriptor_truncate(file, 2));
  EXPECT_EQ(descriptor_facts(file).size, 2);
  EXPECT_EQ(read_bytes("file"), "ab");
  EXPECT_FALSE(descriptor_truncate(ends[0], 0));

  for (int fd : {file, folder, ends[0], ends[1], master, slave}) descriptor_close(fd);
}

}  // namespace
