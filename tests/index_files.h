// The index files zeb makes in its directory, for the tests that check an end
// leaves none behind.
#pragma once

#include <filesystem>
#include <string>

inline constexpr const char* kIndexFiles[] = {"zeb_temp.idx", "ng_list.idx", "temp.idx"};

// The names of the index files in `dir`, each followed by a space: "" for none,
// and a failed check says which were left.
inline std::string index_files_in(const std::filesystem::path& dir) {
  std::string names;
  for (const char* name : kIndexFiles) {
    if (std::filesystem::exists(dir / name)) names += std::string(name) + " ";
  }
  return names;
}
