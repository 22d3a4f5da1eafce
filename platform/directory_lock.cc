#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

DirectoryLock::DirectoryLock() {
  // Not inherited by the editor, which must not hold the lock after the program.
  // A lock needs a descriptor opened for reading or writing (O_PATH will not do),
  // and a directory opens for reading only: without read permission, no lock.
  fd_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    // Any other failure (no descriptor left, say) says nothing of the
    // directory's mode; the index files meet it themselves.
    unreadable_ = errno == EACCES;
    return;
  }
  int locked;
  do {
    locked = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (locked < 0 && errno == EINTR);
  if (locked == 0) return;
  held_elsewhere_ = errno == EWOULDBLOCK;
  ::close(fd_);
  fd_ = -1;
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}
