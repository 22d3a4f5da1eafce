/*
 * Thin, stateless calls to the system on plain descriptor numbers; closing stays with the caller.
 */
#include "platform/descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int descriptor_open_without_waiting(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int descriptor_duplicate(int fd, DuplicateRules rules) {
  return ::fcntl(fd, rules.inherited ? F_DUPFD : F_DUPFD_CLOEXEC, rules.lowest);
}

void descriptor_close(int fd) { ::close(fd); }

DescriptorFacts descriptor_facts(int fd) {
  struct stat st {};
  // `known` stays false here, which tells a failed query from an empty file.
  if (::fstat(fd, &st) != 0) return {};
  DescriptorFacts facts;
  facts.known = true;
  facts.regular = S_ISREG(st.st_mode);
  facts.directory = S_ISDIR(st.st_mode);
  facts.size = st.st_size;
  facts.inode = st.st_ino;
  return facts;
}

bool descriptor_is_terminal(int fd) { return ::isatty(fd); }

// False on a pipe, which has no position; duplicates share the position and move too.
bool descriptor_rewind(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

// The position stays where it was, even past the new end.
bool descriptor_truncate(int fd, int64_t length) { return ::ftruncate(fd, length) == 0; }
