/*
 * Checks the choice of directory, then the descriptor itself through fstat, fcntl and real writes,
 * and lastly the failure path. The first test changes TMPDIR for the whole process and puts it
 * back at its end. The other two pass a scratch directory of their own, so TMPDIR does not matter
 * to them.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(PrivateFile, MadeInTmpdirOrElseTmp) {
  const char* old = std::getenv("TMPDIR");
  // Copied, since setenv and unsetenv below may invalidate the pointer getenv gave.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  struct Case {
    std::optional<std::string> tmpdir;  // none: unset
    std::string directory;
  } cases[] = {
      {"/var/tmp/x", "/var/tmp/x"},
      {"", "/tmp"},
      {std::nullopt, "/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpdir.value_or("unset"));
    if (c.tmpdir) setenv("TMPDIR", c.tmpdir->c_str(), 1);
    else unsetenv("TMPDIR");
    // EXPECT rather than ASSERT, so that a failed case still reaches the lines that restore
    // TMPDIR.
    EXPECT_EQ(private_file_directory(), c.directory);
  }
  if (saved) setenv("TMPDIR", saved->c_str(), 1);
  else unsetenv("TMPDIR");
}

// No name in the directory, for its owner alone, and closed when a program
// starts unless it is meant for one.
TEST(PrivateFile, NamedByNothingAndOnlyItsOwners) {
  struct Case {
    PrivateFileRules rules;
    bool closed_on_exec;
    std::string after_writes;  // "abc" at 0, then "X" at the position after a seek to 0
  } cases[] = {
      {{}, true, "Xbc"},
      {{.append = true}, true, "abcX"},
      {{.append = true, .inherited = true}, false, "abcX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after_writes);
    ScratchDir dir;
    int fd = open_private_file(dir.path().string(), "zeb-test", c.rules);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(fs::is_empty(dir.path()));
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ((fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0, c.closed_on_exec);
    ASSERT_EQ(write(fd, "abc", 3), 3);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    // Without O_APPEND this overwrites byte 0 and gives Xbc; with it the write goes to the end
    // despite the seek and gives abcX.
    ASSERT_EQ(write(fd, "X", 1), 1);
    char back[8];
    ssize_t got = pread(fd, back, sizeof back, 0);
    EXPECT_EQ(std::string(back, got > 0 ? static_cast<size_t>(got) : 0), c.after_writes);
    close(fd);
  }
}

TEST(PrivateFile, NoneWhereTheDirectoryIsMissing) {
  ScratchDir dir;
  // Cleared first, so that an ENOENT left by an earlier call cannot pass the check.
  errno = 0;
  EXPECT_EQ(open_private_file((dir / "missing").string(), "zeb-test"), -1);
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
