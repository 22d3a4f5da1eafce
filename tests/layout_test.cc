// The program's rooms call one another downwards and inwards only: a room
// includes itself and the rooms below it, never one above or beside it. And only
// platform/ calls the operating system: no other room includes a header of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Higher rooms call lower ones; rooms of one height do not call each other.
const std::map<std::string, int> kHeight = {
    {"platform", 0}, {"text", 1},     {"settings", 2}, {"logs", 2},    {"index", 3},
    {"terminal", 3}, {"replies", 4},  {"screens", 5},  {"driver", 6},
};

bool is_test_file(const std::string& name) { return name.ends_with("_test.cc"); }

// The program's own files of a room, its tests left out.
std::vector<fs::path> files_of(const std::string& room) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(ZEB_SOURCE_DIR) / room)) {
    const std::string name = entry.path().filename().string();
    if ((name.ends_with(".cc") || name.ends_with(".h")) && !is_test_file(name)) files.push_back(entry.path());
  }
  return files;
}

struct Include {
  bool angled;       // <name>, a header of the system's or a library's
  std::string name;  // as written
};

// Every #include of the file, "room/file" and <header> alike.
std::vector<Include> includes_of(const fs::path& file) {
  std::vector<Include> found;
  std::ifstream in(file);
  std::string line;
  for (std::string_view rest; std::getline(in, line);) {
    rest = line;
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    if (!rest.starts_with('#')) continue;
    rest.remove_prefix(1);
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    if (!rest.starts_with("include")) continue;
    rest.remove_prefix(std::string_view("include").size());
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    if (rest.empty() || (rest[0] != '"' && rest[0] != '<')) continue;
    const size_t end = rest.find(rest[0] == '"' ? '"' : '>', 1);
    if (end != std::string_view::npos) found.push_back({rest[0] == '<', std::string(rest.substr(1, end - 1))});
  }
  return found;
}

// The operating system's headers: POSIX's beyond those of ISO C, the GNU C
// library's own and Linux's. ISO C's and C++'s are no one system's, nor are the
// libraries' (zlib.h, archive.h) or the compiler's (immintrin.h).
bool is_system_header(std::string_view name) {
  static const std::set<std::string_view> kPosix = {
      "aio.h",     "cpio.h",   "dirent.h",   "dlfcn.h",     "fcntl.h",  "fmtmsg.h", "fnmatch.h",
      "ftw.h",     "glob.h",   "grp.h",      "iconv.h",     "langinfo.h", "libgen.h", "monetary.h",
      "mqueue.h",  "ndbm.h",   "netdb.h",    "nl_types.h",  "poll.h",   "pthread.h", "pwd.h",
      "regex.h",   "sched.h",  "search.h",   "semaphore.h", "spawn.h",  "strings.h", "stropts.h",
      "syslog.h",  "tar.h",    "termios.h",  "trace.h",     "ulimit.h", "unistd.h", "utime.h",
      "utmpx.h",   "wordexp.h",
  };
  static const std::set<std::string_view> kGlibc = {
      "alloca.h", "argp.h",  "byteswap.h", "elf.h",   "endian.h", "err.h",  "error.h", "execinfo.h",
      "features.h", "getopt.h", "link.h", "malloc.h", "mntent.h", "paths.h", "pty.h",  "shadow.h",
      "utmp.h",
  };
  static const std::string_view kFolders[] = {"sys/", "linux/", "asm/", "asm-generic/", "bits/", "gnu/",
                                              "arpa/", "net/", "netinet/", "netpacket/", "scsi/"};
  if (kPosix.contains(name) || kGlibc.contains(name)) return true;
  for (std::string_view folder : kFolders) {
    if (name.starts_with(folder)) return true;
  }
  return false;
}

TEST(Layout, RoomsIncludeOnlyRoomsBelowThem) {
  int files = 0;
  for (const auto& [room, height] : kHeight) {
    for (const fs::path& file : files_of(room)) {
      const std::string name = file.filename().string();
      ++files;
      for (const Include& include : includes_of(file)) {
        if (include.angled) continue;
        const std::string& included = include.name;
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

TEST(Layout, SystemHeadersAreToldFromTheStandardsAndTheLibraries) {
  struct Case {
    const char* name;
    bool system;
  } cases[] = {
      {"unistd.h", true},  {"fcntl.h", true},   {"iconv.h", true},     {"poll.h", true},
      {"pty.h", true},     {"sys/mman.h", true}, {"linux/fs.h", true}, {"bits/types.h", true},
      {"cstdio", false},   {"string.h", false},  {"signal.h", false},  {"string_view", false},
      {"zstd.h", false},   {"archive_entry.h", false}, {"immintrin.h", false}, {"gtest/gtest.h", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_system_header(c.name), c.system) << c.name;
}

// Nor through a header of platform/'s: what a room includes of it says nothing
// of the system either.
TEST(Layout, OnlyPlatformIncludesTheSystemsHeaders) {
  const fs::path source = ZEB_SOURCE_DIR;
  int files = 0;
  for (const auto& [room, height] : kHeight) {
    if (room == "platform") continue;
    for (const fs::path& file : files_of(room)) {
      ++files;
      const std::string name = room + "/" + file.filename().string();
      std::vector<std::pair<std::string, fs::path>> unread = {{name, file}};
      std::set<fs::path> read;
      while (!unread.empty()) {
        const auto [via, path] = unread.back();
        unread.pop_back();
        if (!read.insert(path).second) continue;
        for (const Include& include : includes_of(path)) {
          if (include.angled) {
            EXPECT_FALSE(is_system_header(include.name))
                << via << " includes <" << include.name << ">: the system is platform/'s to call";
          } else if (include.name.starts_with("platform/")) {
            unread.push_back({via + " through " + include.name, source / include.name});
          }
        }
      }
    }
  }
  EXPECT_GT(files, 50);
}

}  // namespace
