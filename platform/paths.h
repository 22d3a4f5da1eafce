// Operations on names in the file system, with no file held open: what stands at
// a name, and removing or renaming it.
#pragma once

#include <cstdint>
#include <string>

// Whether anything has that name: a file, a directory, a link that leads nowhere.
bool path_exists(const std::string& path);
// What the name itself is, a symbolic link not followed: `none` also when the
// path cannot be looked at; `other` for a directory, a FIFO, a device.
enum class PathKind { none, link, empty_file, file_with_bytes, other };
PathKind path_kind(const std::string& path);

// Deletes or renames a file; the result says whether it worked.
bool remove_file(const std::string& path);
bool rename_file(const std::string& from, const std::string& to);
// Renames, but never over a file already at `to`: false with errno EEXIST then.
bool rename_file_not_over(const std::string& from, const std::string& to);
// The length of the file the path leads to, through any links; 0 when it cannot
// be looked at.
int64_t path_size(const std::string& path);
// Whether the path leads, through any links, to a regular file of one byte or more.
bool file_holds_bytes(const std::string& path);

// Whether the symbolic link at the path, and each link it leads to in turn, may
// be followed as the system's protected_symlinks lets links be followed: none
// lies in a sticky directory that others may write (/tmp) unless this process's
// user or the directory's owner owns it. True when the path is no link. The
// links among the directories on the way are left to the system.
bool link_may_be_followed(const std::string& path);
// Whether what the path names, a link itself and not where it leads, belongs to
// this process's user.
bool path_owned_by_user(const std::string& path);

// The current directory's full path; empty when it cannot be told.
std::string current_directory();
