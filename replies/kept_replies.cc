#include "replies/kept_replies.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/command.h"
#include "platform/console.h"
#include "platform/descriptor.h"
#include "platform/descriptor_io.h"
#include "platform/paths.h"
#include "platform/private_file.h"

namespace {

// Numbered names are tried up to this one; beyond it the reply does not start.
constexpr int kMostAside = 9999;

std::vector<std::string>& kept_files() {
  static std::vector<std::string> files;
  return files;
}

// zeb-edit's notes: records of a kind and a full path, each ended by a NUL, in a
// file without a name, so that none is left however the program ends, which the
// programs it runs inherit. The variable gives its descriptor and its inode, so
// that a process that merely inherited the variable never takes another file
// under that descriptor for it; the shell reaches descriptors 3 to 9 alone.
constexpr const char* kNotesVariable = "ZEB_KEPT_NOTES";
constexpr int kLowestNotesDescriptor = 3;
constexpr int kHighestNotesDescriptor = 9;
// The kinds: zeb-edit's exact copy of the text; what the editor left beside
// zeb-edit's copy; a file zeb-edit ran no editor on, which it keeps nothing of.
constexpr std::string_view kExactCopy = "copy";
constexpr std::string_view kLeftByEditor = "editor";
constexpr std::string_view kNotEdited = "unedited";

struct EditCopy {
  std::string kind;
  std::string path;
};

// What zeb-edit kept in earlier replies or runs, found beside the reply file.
std::vector<EditCopy>& found_leftovers() {
  static std::vector<EditCopy> found;
  return found;
}

// The notes' descriptor, -1 for none.
int& notes_fd() {
  static int fd = -1;
  return fd;
}

// A path in this directory is named as the reply file is, from here.
std::string as_named(const std::string& path) {
  const std::string here = current_directory();
  if (here.empty() || here == "/" || !path.starts_with(here + "/")) return path;
  return path.substr(here.size() + 1);
}

// A directory of the editor's with anything in it may hold text too.
bool holds_something(const std::string& path) {
  if (file_holds_bytes(path)) return true;
  std::error_code failed;
  return std::filesystem::is_directory(path, failed) && !std::filesystem::is_empty(path, failed) && !failed;
}

// What zeb-edit noted from byte `from` on, as it noted it. A record without its
// last NUL was still being written; it is left out.
std::vector<EditCopy> read_edit_notes(int fd, int64_t from) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const int64_t got = descriptor_read_at(fd, from + static_cast<int64_t>(bytes.size()), buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  std::vector<EditCopy> notes;
  for (size_t at = 0;;) {
    const size_t kind_end = bytes.find('\0', at);
    const size_t path_end = kind_end == std::string::npos ? kind_end : bytes.find('\0', kind_end + 1);
    if (path_end == std::string::npos) break;
    notes.push_back({bytes.substr(at, kind_end - at), bytes.substr(kind_end + 1, path_end - kind_end - 1)});
    at = path_end + 1;
  }
  return notes;
}

// What zeb-edit kept in all its runs, each file once: the file only grows, and
// none but this program can remove it, so it is read once, at the end.
std::vector<EditCopy> kept_by_zeb_edit(int fd) {
  std::vector<EditCopy> copies;
  for (EditCopy& note : read_edit_notes(fd, 0)) {
    if (note.kind == kNotEdited) continue;
    note.path = as_named(note.path);
    const auto same = [&](const EditCopy& noted) { return noted.path == note.path; };
    if (std::none_of(copies.begin(), copies.end(), same)) copies.push_back(std::move(note));
  }
  return copies;
}

// The full path zeb-edit notes for a path it was given: from the directory both
// run in, where it is relative.
std::string full_path(const std::string& path) {
  if (path.starts_with('/')) return path;
  const std::string here = current_directory();
  return here.empty() ? path : here + "/" + path;
}

// A name zeb-edit gives what it keeps beside FILE, as mktemp makes it: FILE, a
// dot and six letters or digits.
bool kept_beside(std::string_view name, std::string_view file) {
  constexpr size_t kRandom = 6;
  if (name.size() != file.size() + 1 + kRandom || !name.starts_with(file) || name[file.size()] != '.') return false;
  return std::all_of(name.end() - kRandom, name.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

void say_row(std::string_view before, const std::string& path, bool& after_text) {
  if (after_text) console_write("\n");
  after_text = false;
  console_write(before);
  console_write_text(path);
  console_write(kKeptThere);
  console_write("\n");
}

}  // namespace

void note_reply_file(const std::string& path) {
  std::vector<std::string>& files = kept_files();
  if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
}

void forget_reply_file(const std::string& path) { std::erase(kept_files(), path); }

void note_edit_leftovers(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path reply(path);
  const std::string file = reply.filename().string();
  std::vector<EditCopy> found;
  std::error_code failed;
  fs::directory_iterator entries(reply.parent_path().empty() ? fs::path(".") : reply.parent_path(), failed);
  for (; !failed && entries != fs::directory_iterator(); entries.increment(failed)) {
    const fs::path beside = reply.parent_path() / entries->path().filename();
    if (!kept_beside(beside.filename().string(), file)) continue;
    std::error_code unknown;
    const fs::file_status status = entries->symlink_status(unknown);
    if (unknown || fs::is_symlink(status) || !path_owned_by_user(beside.string()) || !holds_something(beside)) {
      continue;
    }
    found.push_back({std::string(fs::is_directory(status) ? kLeftByEditor : kExactCopy),
                     as_named(fs::path(full_path(beside.string())).lexically_normal().string())});
  }
  // Named in the order of their names, whatever order the directory holds them in.
  std::sort(found.begin(), found.end(), [](const EditCopy& a, const EditCopy& b) { return a.path < b.path; });
  std::vector<EditCopy>& all = found_leftovers();
  for (EditCopy& leftover : found) {
    const auto same = [&](const EditCopy& noted) { return noted.path == leftover.path; };
    if (std::none_of(all.begin(), all.end(), same)) all.push_back(std::move(leftover));
  }
}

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

void open_edit_notes() {
  int fd = open_private_file(private_file_directory(), "zeb-kept", {.append = true, .inherited = true});
  // Below 3 only when the program began without one of its standard streams:
  // that one stays closed.
  if (fd >= 0 && fd < kLowestNotesDescriptor) {
    const int moved = descriptor_duplicate(fd, {.lowest = kLowestNotesDescriptor, .inherited = true});
    descriptor_close(fd);
    fd = moved;
  }
  const DescriptorFacts facts = descriptor_facts(fd);
  if (fd > kHighestNotesDescriptor || (fd >= 0 && !facts.known)) {
    descriptor_close(fd);
    fd = -1;
  }
  if (fd < 0) return;
  notes_fd() = fd;
  export_to_commands(kNotesVariable, std::to_string(fd) + ":" + std::to_string(facts.inode));
}

int64_t edit_notes_mark() {
  if (notes_fd() < 0) return -1;
  const DescriptorFacts facts = descriptor_facts(notes_fd());
  return facts.known ? facts.size : -1;
}

bool edit_left_unedited(int64_t mark, const std::string& path) {
  if (notes_fd() < 0 || mark < 0) return false;
  const std::filesystem::path given = std::filesystem::path(full_path(path)).lexically_normal();
  for (const EditCopy& note : read_edit_notes(notes_fd(), mark)) {
    if (note.kind == kNotEdited && std::filesystem::path(note.path).lexically_normal() == given) return true;
  }
  return false;
}

void say_kept_replies(bool after_text) {
  std::vector<EditCopy> copies;
  if (notes_fd() >= 0) {
    copies = kept_by_zeb_edit(notes_fd());
    descriptor_close(notes_fd());
    notes_fd() = -1;
  }

  for (const std::string& path : kept_files()) {
    if (file_holds_bytes(path)) say_row(kTextIsIn, path, after_text);
  }
  // One found beside the reply file that zeb-edit noted in this run, or a
  // directory that holds what it noted, is named as noted.
  for (const EditCopy& found : found_leftovers()) {
    const auto named = [&](const EditCopy& noted) {
      return noted.path == found.path || noted.path.starts_with(found.path + "/");
    };
    if (std::none_of(copies.begin(), copies.end(), named)) copies.push_back(found);
  }
  for (const EditCopy& copy : copies) {
    if (holds_something(copy.path)) {
      say_row(copy.kind == kLeftByEditor ? kEditedTextIsIn : kExactTextIsIn, copy.path, after_text);
    }
  }
}
