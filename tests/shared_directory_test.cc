// zeb started in a directory that others write, mode 1777 as /tmp is, where
// anyone may have put something at the names of its index files, before it
// starts or while it runs. What stands there is never written through and never
// waited on: a link, a FIFO or a second name of a file that zeb may remove is
// replaced by a file of its own; a directory, or what it may not remove (another
// user's, the sticky bit keeping it), ends zeb with that file's message, and
// stays as it was. The user's files that a link leads to are never touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/fifo_log.h"
#include "tests/index_files.h"
#include "tests/log_builder.h"
#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/terminal.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kUtf8 = {"LC_ALL=C.UTF-8"};
const std::string kMine = "the user's own text\r\n";

// Three articles of two groups, interleaved, so that the list shows whether the
// index it reads was regrouped.
const std::string kFirstArticle = crlf("=== <1> fj.a\nSubject: a-first\n---\nx\n");
const std::string kLaterArticles = crlf(
    "=== <2> fj.b\nSubject: b-only\n---\nx\n"
    "=== <3> fj.a\nSubject: a-second\n---\nx\n");

// Each name's message when what stands there cannot be replaced, and what zeb
// has made by then: nothing, the records in log order, and an empty group list.
struct IndexName {
  const char* name;
  std::string message;
  std::string left;  // index_files_in() of zeb's own files after the end
};
const IndexName kNames[] = {
    {"zeb_temp.idx", "indexファイルがオープンできません", ""},
    {"ng_list.idx", "テンポラリーファイルがオープンできません", "zeb_temp.idx "},
    {"temp.idx", "テンポラリファイルがオープンできません", "zeb_temp.idx ng_list.idx "},
};

// What can stand at a name, as made by whoever planted it.
struct Plant {
  const char* what;
  std::function<void(const fs::path&)> make;
  bool replaceable;          // by zeb, when the user who planted it is zeb's
  bool second_name = false;  // of the user's file: never another user's
};
const Plant kPlants[] = {
    {"a link to the user's file", [](const fs::path& p) { fs::create_symlink("mine.txt", p); }, true},
    {"a link that leads nowhere", [](const fs::path& p) { fs::create_symlink("made.txt", p); }, true},
    {"a FIFO", make_fifo, true},
    {"a directory", [](const fs::path& p) { fs::create_directory(p); }, false},
    {"a second name of the user's file", [](const fs::path& p) { fs::create_hard_link("mine.txt", p); }, true, true},
    {"a plain file of its own, open to all",
     [](const fs::path& p) {
       write_bytes(p, "theirs\n");
       fs::permissions(p, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
     },
     true},
};

// What stands at a path, to tell that it is as it was.
struct Standing {
  fs::file_type type;
  std::string link;   // where a symbolic link leads
  std::string bytes;  // what a plain file holds
  bool operator==(const Standing&) const = default;
};
void PrintTo(const Standing& s, std::ostream* os) {
  *os << "type " << static_cast<int>(s.type) << " link '" << s.link << "' bytes '" << s.bytes << "'";
}
Standing standing(const fs::path& p) {
  Standing s{fs::symlink_status(p).type(), "", ""};
  if (s.type == fs::file_type::symlink) s.link = fs::read_symlink(p).string();
  if (s.type == fs::file_type::regular) s.bytes = read_bytes(p);
  return s;
}


class SharedDirectory : public testing::Test {
 protected:
  // The directory open to all with the sticky bit, the log, zeb, and the user's
  // file. As root, zeb runs as the unprivileged user, whose the user's file is;
  // what `another` plants stays root's, what the user plants becomes theirs.
  void SetUp() override {
    root = running_as_root();
    fs::permissions(dir.path(), fs::perms::all | fs::perms::sticky_bit);
    write_bytes(dir / "news.log", kFirstArticle + kLaterArticles);
    install_zeb(dir.path().string(), "logcode = sjis\n");
    write_bytes(dir / "mine.txt", kMine);
    as_user(dir / "mine.txt");
  }

  // Makes `path` the user's, zeb's user's, as root; a link itself, not where it leads.
  void as_user(const fs::path& path) const {
    if (root) {
      ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0) << path;
    }
  }

  std::string runner() const { return "exec " + unprivileged_prefix(); }

  // The user's file as it was, and no file where a link led nowhere.
  void expect_users_files_untouched() const {
    EXPECT_EQ(read_bytes(dir / "mine.txt"), kMine);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "made.txt"))) << "made through a link";
  }

  // The menu, the first group's list from this run's index and not an earlier
  // one, and a clean end that leaves no index file.
  void read_and_leave(Terminal& t) const {
    ASSERT_TRUE(t.wait_for_text("fj.b")) << t.screen();
    t.send("\r");
    ASSERT_TRUE(t.wait_for_text("a-second")) << t.screen();
    EXPECT_EQ(t.screen().find("b-only"), std::string::npos) << t.screen();
    t.send("qq");
    ASSERT_TRUE(t.wait_exit()) << t.screen();
    EXPECT_EQ(t.exit_status(), 0);
    EXPECT_EQ(index_files_in(dir.path()), "");
  }

  // zeb on the log, from its start to its end; the menu, one article list and q
  // where it gets that far.
  void run_over(const IndexName& at, const Plant& plant, bool by_another) {
    SCOPED_TRACE(std::string(at.name) + ": " + plant.what + (by_another ? ", another user's" : ", the user's"));
    const fs::path path = dir / at.name;
    plant.make(path);
    if (!by_another) {
      ASSERT_NO_FATAL_FAILURE(as_user(path));
    }
    const Standing before = standing(path);
    Terminal t;
    t.start(runner() + "./zeb news.log", kUtf8, dir.path().string());
    if (plant.replaceable && !by_another) {
      ASSERT_NO_FATAL_FAILURE(read_and_leave(t));
      if (plant.second_name) {
        EXPECT_EQ(fs::hard_link_count(dir / "mine.txt"), 1u);
      }
    } else {
      ASSERT_TRUE(t.wait_exit()) << t.screen();
      EXPECT_EQ(t.exit_status(), 1);
      EXPECT_NE(t.screen().find(at.message), std::string::npos) << t.screen();
      EXPECT_EQ(standing(path), before) << "what stood there was touched";
      std::string own;
      for (const char* name : kIndexFiles) {
        if (std::string(name) != at.name && fs::is_regular_file(fs::symlink_status(dir / name))) own += std::string(name) + " ";
      }
      EXPECT_EQ(own, at.left);
      if (std::string(at.name) != kIndexFiles[0]) {
        EXPECT_EQ(fs::file_size(dir / "zeb_temp.idx"), 3u * 394) << "the records in log order";
      }
      if (std::string(at.name) == kIndexFiles[2]) {
        EXPECT_EQ(fs::file_size(dir / "ng_list.idx"), 0u);
      }
    }
    EXPECT_TRUE(t.termios_restored()) << t.termios_difference();
    expect_users_files_untouched();
    for (const char* name : kIndexFiles) fs::remove_all(dir / name);
  }

  ScratchDir dir;
  bool root = false;
};

TEST_F(SharedDirectory, WhatTheUserLeftAtTheNamesIsReplacedOrRefused) {
  for (const IndexName& at : kNames) {
    for (const Plant& plant : kPlants) ASSERT_NO_FATAL_FAILURE(run_over(at, plant, false));
  }
}

// The sticky bit lets zeb remove none of it: each ends zeb with its message.
TEST_F(SharedDirectory, WhatAnotherUserPutAtTheNamesIsRefused) {
  if (!root) GTEST_SKIP() << "only root can plant as another user and run zeb as the user";
  for (const IndexName& at : kNames) {
    for (const Plant& plant : kPlants) {
      if (plant.second_name) continue;
      ASSERT_NO_FATAL_FAILURE(run_over(at, plant, true));
    }
  }
}

// A log too big for the standard layout has its scratch file made while it is
// scanned, where it meets what stands at the name.
TEST_F(SharedDirectory, TheWideLayoutsScratchFileToo) {
  std::string log;
  for (int i = 0; i < 70000; ++i) log += "=== <1> fj.g" + std::to_string(i % 2) + "\n---\n";
  write_bytes(dir / "news.log", log);
  for (bool by_another : {false, true}) {
    SCOPED_TRACE(by_another ? "another user's" : "the user's");
    if (by_another && !root) continue;  // only root plants as another user
    fs::create_symlink("mine.txt", dir / "temp.idx");
    if (!by_another) {
      ASSERT_NO_FATAL_FAILURE(as_user(dir / "temp.idx"));
    }
    Terminal t;
    t.start(runner() + "./zeb news.log", kUtf8, dir.path().string());
    if (!by_another) {
      ASSERT_TRUE(t.wait_for_text("<35000>")) << t.screen();
      t.send("q");
    }
    ASSERT_TRUE(t.wait_exit()) << t.screen();
    EXPECT_EQ(t.exit_status(), by_another ? 1 : 0);
    if (by_another) {
      EXPECT_NE(t.screen().find(kNames[2].message), std::string::npos) << t.screen();
      EXPECT_TRUE(fs::is_symlink(dir / "temp.idx"));
      EXPECT_EQ(fs::file_size(dir / "zeb_temp.idx"), 0u);
    } else {
      EXPECT_EQ(index_files_in(dir.path()), "");
    }
    EXPECT_TRUE(t.termios_restored()) << t.termios_difference();
    expect_users_files_untouched();
    for (const char* name : kIndexFiles) fs::remove_all(dir / name);
  }
}

// Links put in place while zeb scans a log that comes through a FIFO, held
// there until they stand: at the names it has yet to make, and in the place of
// the article index it made. The user's are replaced, another user's end zeb.
TEST_F(SharedDirectory, LinksPutThereWhileTheLogIsScanned) {
  struct Case {
    const char* what;
    bool by_another;
    std::vector<const char*> names;  // each gets a link to the user's file, the last one leading nowhere
    std::string message;             // "" for zeb going on to its menu
  } cases[] = {
      {"the user's, at every name", false, {"zeb_temp.idx", "ng_list.idx", "temp.idx"}, ""},
      {"another user's, at the group list", true, {"zeb_temp.idx", "ng_list.idx"}, kNames[1].message},
      {"another user's, at the scratch file", true, {"zeb_temp.idx", "temp.idx"}, kNames[2].message},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.by_another && !root) continue;  // only root plants as another user
    for (const char* name : kIndexFiles) fs::remove_all(dir / name);
    fs::remove(dir / "news.fifo");
    ASSERT_NO_FATAL_FAILURE(make_fifo(dir / "news.fifo"));
    Terminal t;
    t.start(runner() + "./zeb news.fifo", kUtf8, dir.path().string());
    const int fifo = open_fifo_writer(dir / "news.fifo");
    ASSERT_GE(fifo, 0) << t.screen();
    ASSERT_TRUE(write_fifo(fifo, kFirstArticle));
    ASSERT_TRUE(t.wait_for_text("ログファイルを解析中です")) << t.screen();
    ASSERT_TRUE(fs::is_regular_file(dir / "zeb_temp.idx"));
    for (const char* name : c.names) {
      fs::remove(dir / name);
      fs::create_symlink(name == c.names.back() ? "made.txt" : "mine.txt", dir / name);
      if (!c.by_another) {
        ASSERT_NO_FATAL_FAILURE(as_user(dir / name));
      }
    }
    ASSERT_TRUE(write_fifo(fifo, kLaterArticles));
    close(fifo);
    if (c.message.empty()) {
      ASSERT_NO_FATAL_FAILURE(read_and_leave(t));
    } else {
      ASSERT_TRUE(t.wait_exit()) << t.screen();
      EXPECT_EQ(t.exit_status(), 1);
      EXPECT_NE(t.screen().find(c.message), std::string::npos) << t.screen();
      for (const char* name : c.names) EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
    }
    EXPECT_TRUE(t.termios_restored()) << t.termios_difference();
    expect_users_files_untouched();
  }
}

// While the menu runs the index files' names are taken: FIFOs at the two zeb
// holds, and a file at the scratch file's, free since it became the article
// index. The lists read the files zeb holds, never waiting on a FIFO; ended by
// a signal, zeb removes none of what now stands at the names.
TEST_F(SharedDirectory, NamesTakenWhileTheMenuRuns) {
  Terminal t;
  t.start(runner() + "./zeb news.log", kUtf8, dir.path().string());
  ASSERT_TRUE(t.wait_for_text("fj.b")) << t.screen();
  for (const char* name : {"zeb_temp.idx", "ng_list.idx"}) {
    fs::remove(dir / name);
    ASSERT_NO_FATAL_FAILURE(make_fifo(dir / name));
    ASSERT_NO_FATAL_FAILURE(as_user(dir / name));
  }
  write_bytes(dir / "temp.idx", "planted\n");
  ASSERT_NO_FATAL_FAILURE(as_user(dir / "temp.idx"));
  t.send("\r");
  ASSERT_TRUE(t.wait_for_text("a-second")) << t.screen();
  t.send("q");
  ASSERT_TRUE(t.wait_for_text("fj.b")) << t.screen();
  t.signal(SIGTERM);
  ASSERT_TRUE(t.wait_exit()) << t.screen();
  EXPECT_EQ(t.exit_status(), 128 + SIGTERM);
  EXPECT_TRUE(t.termios_restored()) << t.termios_difference();
  EXPECT_TRUE(fs::is_fifo(dir / "zeb_temp.idx"));
  EXPECT_TRUE(fs::is_fifo(dir / "ng_list.idx"));
  EXPECT_EQ(read_bytes(dir / "temp.idx"), "planted\n");
}

}  // namespace
