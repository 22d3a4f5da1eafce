// The program's rooms call one another downwards and inwards only: a room
// includes itself and the rooms below it, never one above or beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Higher rooms call lower ones; rooms of one height do not call each other.
const std::map<std::string, int> kHeight = {
    {"platform", 0}, {"text", 1},     {"settings", 2}, {"logs", 2},    {"index", 3},
    {"terminal", 3}, {"replies", 4},  {"screens", 5},  {"driver", 6},
};

bool is_test_file(const std::string& name) { return name.ends_with("_test.cc"); }

// Every `#include "room/file"` of the file, as "room/file".
std::vector<std::string> includes_of(const fs::path& file) {
  std::vector<std::string> found;
  std::ifstream in(file);
  std::string line;
  const std::string prefix = "#include \"";
  while (std::getline(in, line)) {
    if (!line.starts_with(prefix)) continue;
    size_t end = line.find('"', prefix.size());
    if (end != std::string::npos) found.push_back(line.substr(prefix.size(), end - prefix.size()));
  }
  return found;
}

TEST(Layout, RoomsIncludeOnlyRoomsBelowThem) {
  const fs::path source = ZEB_SOURCE_DIR;
  int files = 0;
  for (const auto& [room, height] : kHeight) {
    for (const fs::directory_entry& entry : fs::directory_iterator(source / room)) {
      const std::string name = entry.path().filename().string();
      if (!(name.ends_with(".cc") || name.ends_with(".h")) || is_test_file(name)) continue;
      ++files;
      for (const std::string& included : includes_of(entry.path())) {
        const std::string to = included.substr(0, included.find('/'));
        const auto target = kHeight.find(to);
        ASSERT_NE(target, kHeight.end()) << room << "/" << name << " includes " << included
                                         << ", which is in no room of the program";
        if (to == room) continue;
        EXPECT_LT(target->second, height) << room << "/" << name << " includes " << included << ": " << to
                                          << " is not below " << room;
      }
    }
  }
  EXPECT_GT(files, 50);  // the rooms were found at all
}

}  // namespace
