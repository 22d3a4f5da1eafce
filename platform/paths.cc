/*
 * Asks the system about names and changes them, folding failure into the result: none, 0, false or
 * an empty string. lstat serves where the name itself counts, stat where its target does. The link
 * check walks a chain one link at a time, judging each before going on to its target.
 */
#include "platform/paths.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool path_exists(const std::string& path) {
  struct stat named;
  return ::lstat(path.c_str(), &named) == 0;
}

PathKind path_kind(const std::string& path) {
  struct stat named;
  if (::lstat(path.c_str(), &named) != 0) return PathKind::none;
  if (S_ISLNK(named.st_mode)) return PathKind::link;
  if (!S_ISREG(named.st_mode)) return PathKind::other;
  return named.st_size > 0 ? PathKind::file_with_bytes : PathKind::empty_file;
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool rename_file(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool rename_file_not_over(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // A file system or kernel without the flag gives these two; any other error, EEXIST among them,
  // stays in errno for the caller.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot rename so: look first, and take the small chance.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename_file(from, to);
}

int64_t path_size(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

bool file_holds_bytes(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

bool link_may_be_followed(const std::string& path) {
  // As many links as the system follows in a row before it gives up (ELOOP).
  constexpr int kMostLinks = 40;
  std::string at = path;
  for (int followed = 0; followed < kMostLinks; ++followed) {
    struct stat link;
    // The first name that is no link ends the walk, and so does one that does not exist.
    if (::lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    const size_t slash = at.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : at.substr(0, slash);
    struct stat holder;
    if (::stat(directory.c_str(), &holder) != 0) return false;
    const bool shared = (holder.st_mode & S_ISVTX) && (holder.st_mode & S_IWOTH);
    // In a root-owned /tmp, user 1000 may follow links owned by 1000 or root, but not by 1001.
    if (shared && link.st_uid != ::geteuid() && link.st_uid != holder.st_uid) return false;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), target, sizeof target);
    // readlink cuts a long target short without an error, so a full buffer counts as failure.
    if (n <= 0 || static_cast<size_t>(n) == sizeof target) return false;
    const std::string leads_to(target, static_cast<size_t>(n));
    // A relative target starts from the link's directory: /tmp/a leading to b/c gives /tmp/b/c.
    at = leads_to[0] == '/' ? leads_to : directory + "/" + leads_to;
  }
  return false;
}

bool path_owned_by_user(const std::string& path) {
  struct stat named;
  return ::lstat(path.c_str(), &named) == 0 && named.st_uid == ::geteuid();
}

std::string current_directory() {
  std::error_code failed;
  std::string here = std::filesystem::current_path(failed).string();
  return failed ? "" : here;
}
