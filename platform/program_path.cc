/*
 * Reads the /proc/self/exe link, with argv[0] as the fallback.
 */
#include "platform/program_path.h"

#include <climits>
#include <unistd.h>

std::string program_path(const char* argv0) {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  // readlink adds no NUL and cuts silently, so a full buffer counts as cut.
  if (n > 0 && static_cast<size_t>(n) < sizeof path) return std::string(path, static_cast<size_t>(n));
  return argv0 ? argv0 : "";
}
