/*
 * Opens temporary files without a lasting name, by O_TMPFILE or else by mkostemp and unlink.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

std::string private_file_directory() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir && *tmpdir ? tmpdir : "/tmp";
}

int open_private_file(const std::string& directory, std::string_view stem, PrivateFileRules rules) {
  const int flags = (rules.append ? O_APPEND : 0) | (rules.inherited ? 0 : O_CLOEXEC);
  // Any failure here, not just a lack of O_TMPFILE, goes on to mkostemp, whose errno the caller
  // then sees.
  int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | flags, 0600);
  if (fd >= 0) return fd;
  // A file system without unnamed files: a named one, unlinked at once.
  std::string name = directory + "/" + std::string(stem) + ".XXXXXX";
  fd = ::mkostemp(name.data(), flags);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}
