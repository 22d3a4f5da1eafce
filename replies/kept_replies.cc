#include "replies/kept_replies.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/console.h"
#include "platform/file.h"

namespace {

// Numbered names are tried up to this one; beyond it the reply does not start.
constexpr int kMostAside = 9999;

std::vector<std::string>& kept_files() {
  static std::vector<std::string> files;
  return files;
}

}  // namespace

void note_reply_file(const std::string& path) {
  std::vector<std::string>& files = kept_files();
  if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
}

void forget_reply_file(const std::string& path) { std::erase(kept_files(), path); }

bool set_reply_aside(const std::string& path) {
  const PathKind kind = path_kind(path);
  if (kind == PathKind::empty_file) return remove_file(path) || errno == ENOENT;
  // A link someone else put there must not choose where the reply goes; it may
  // also be the user's own way to an older text, so it is kept like a file.
  if (kind != PathKind::file_with_bytes && kind != PathKind::link) return true;
  for (int n = 1; n <= kMostAside; ++n) {
    const std::string aside = path + "." + std::to_string(n);
    if (rename_file_not_over(path, aside)) {
      note_reply_file(aside);
      return true;
    }
    if (errno != EEXIST) break;
  }
  if (kind == PathKind::file_with_bytes) note_reply_file(path);
  return false;
}

void say_kept_replies(bool after_text) {
  for (const std::string& path : kept_files()) {
    if (!file_holds_bytes(path)) continue;
    if (after_text) console_write("\n");
    after_text = false;
    console_write(kTextIsIn);
    console_write_text(path);
    console_write(kKeptThere);
    console_write("\n");
  }
}
