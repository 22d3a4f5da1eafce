// A fresh directory for one test, made the current directory while it lives, so
// that the index files the program writes into the current directory stay apart.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/file_bytes.h"

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};
