// What zeb reads was written by strangers and lies on disks that fail: logs it may
// not read, logs of NUL bytes and of lines megabytes long, index files left behind
// or impossible to write, settings files that are unreadable or binary. Each must
// end with its message and status, or run as usual, with the terminal put back and
// no index file left after a normal end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/index_files.h"
#include "tests/log_builder.h"
#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/sjis_text.h"
#include "tests/terminal.h"

namespace {

namespace fs = std::filesystem;

const std::string kBanner = "PELICOM Netnews LOG-Viewer 'ZEB' Version0.01\n";
const std::vector<std::string> kUtf8 = {"LC_ALL=C.UTF-8"};

std::string scanning() { return sjis("ログファイルを解析中です....\n"); }

// Lets the unprivileged user into the scratch directory, to read (and, when
// `writable`, to write) what lies there.
void open_to_all(const fs::path& dir, bool writable) {
  fs::permissions(dir, writable ? fs::perms::all : fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
}

// A directory no new name can be made in, by us or by the unprivileged user, who
// may still read it.
void forbid_writing(const fs::path& dir) {
  open_to_all(dir, false);
  if (!running_as_root()) fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
}

// Takes every permission away from a file we own. Root passes through them, so the
// runs that must meet the fault run as the unprivileged user, who does not own it.
void forbid(const fs::path& file) {
  fs::permissions(file, running_as_root() ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
}

// A menu line of the list screens as the C locale writes it.
std::string menu_line(const std::string& group, int count) {
  return "    " + group + std::string(68 - group.size(), ' ') + " <" + std::to_string(count) + ">";
}

// Three articles of two groups, interleaved, so that a list shows whether the
// index it reads was regrouped.
const std::string kTwoGroups = crlf(
    "=== <1> fj.a\nSubject: a-first\n---\nx\n"
    "=== <2> fj.b\nSubject: b-only\n---\nx\n"
    "=== <3> fj.a\nSubject: a-second\n---\nx\n");

// What the run wrote after the first article list's title: that list's lines.
std::string first_list(const std::string& output) {
  size_t title = output.find("\x1b[7m  fj.a ");
  return title == std::string::npos ? "" : output.substr(title);
}

// ---- The current directory and the log ------------------------------------

TEST(InputFaults, ACurrentDirectoryThatCannotBeWritten) {
  ScratchDir dir;
  write_bytes(dir / "news.log", kTwoGroups);
  forbid_writing(dir.path());
  ProgramRun run = run_program(ZEB_BINARY, {"news.log"}, "", {}, {.unprivileged = true});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, kBanner + sjis("indexファイルがオープンできません\n"));
  EXPECT_EQ(index_files_in(dir.path()), "");
}

TEST(InputFaults, IndexFilesLeftWritableInADirectoryThatIsNot) {
  // An earlier run left its files, writable, where new ones cannot be made or
  // renamed: the lists must still show each group's own articles.
  ScratchDir dir;
  write_bytes(dir / "news.log", kTwoGroups);
  for (const char* name : kIndexFiles) {
    write_bytes(dir / name, std::string(5000, '\x01'));
    fs::permissions(dir / name, fs::perms::all);
    // The user's own, as zeb takes no other user's file for its index.
    if (running_as_root()) {
      ASSERT_EQ(::chown((dir / name).c_str(), kNobody, kNobody), 0);
    }
  }
  forbid_writing(dir.path());
  ProgramRun run = run_program(ZEB_BINARY, {"news.log"}, "\rqq", {}, {.unprivileged = true});
  EXPECT_EQ(run.status, 0);
  std::string list = first_list(run.output);
  EXPECT_NE(list.find("a-first"), std::string::npos) << list;
  EXPECT_NE(list.find("a-second"), std::string::npos) << list;
  EXPECT_EQ(list.find("b-only"), std::string::npos) << list;
}

TEST(InputFaults, LogsThatHoldNoArticleToRead) {
  struct Case {
    const char* what;
    void (*make)(const fs::path&);
    std::string output;
    bool index_left;  // the empty article index stays after "no article"
  };
  const std::string not_found = kBanner + sjis("ログファイルがみつかりません\n");
  const std::string no_article = kBanner + scanning() + sjis("Netnewsのアーティクルがありません。\n");
  const Case cases[] = {
      {"unreadable", [](const fs::path& log) { write_bytes(log, kTwoGroups); forbid(log); }, not_found, false},
      {"a directory", [](const fs::path& log) { fs::create_directory(log); }, not_found, false},
      {"empty", [](const fs::path& log) { write_bytes(log, ""); }, no_article, true},
      {"NUL bytes only", [](const fs::path& log) { write_bytes(log, std::string(100000, '\0')); }, no_article, true},
      {"a separator after a NUL",
       [](const fs::path& log) { write_bytes(log, std::string("\0=== <1> fj.a\r\n---\r\n", 20)); }, no_article,
       true},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    c.make(dir / "news.log");
    open_to_all(dir.path(), true);
    ProgramRun run = run_program(ZEB_BINARY, {"news.log"}, "", {}, {.unprivileged = true});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.output, c.output) << c.what;
    EXPECT_EQ(fs::exists(dir / "zeb_temp.idx"), c.index_left) << c.what;
    if (c.index_left) {
      EXPECT_EQ(fs::file_size(dir / "zeb_temp.idx"), 0u) << c.what;
    }
    EXPECT_FALSE(fs::exists(dir / "ng_list.idx")) << c.what;
  }
}

// ---- NUL bytes ------------------------------------------------------------

TEST(InputFaults, NulBytesAreIndexedAndShown) {
  // A record's texts end at a NUL, as C texts do; the pager shows every byte of
  // the article, each NUL as a placeholder, and stops after its last line.
  using namespace std::string_literals;
  const std::string log = crlf(
      "=== <1> fj.nul\0hidden, 95/01/02 00:00:00\n"
      "From:    Taro\0 <taro@example.jp>\n"
      "Subject: before\0after\n"
      "X-Junk: \0\0\0\n"
      "---\n"
      "body one\0two\n"
      "\0=== <9> fj.hidden\n"
      "last line\n"
      "=== <2> fj.nul\n"
      "Subject: second\n"
      "---\0not a header\n"
      "tail\n"s);
  ScratchDir dir;
  write_bytes(dir / "news.log", log);
  install_zeb(dir.path(), "");
  Terminal t;
  t.start("exec ./zeb news.log", kUtf8, dir.path());
  ASSERT_TRUE(t.wait_for_text("fj.nul")) << t.screen();
  t.wait_quiet(60);
  EXPECT_EQ(t.row(2), menu_line("fj.nul", 2));
  EXPECT_EQ(t.row(3), "");
  t.send("\r");
  ASSERT_TRUE(t.wait_for_text("second")) << t.screen();
  t.wait_quiet(60);
  EXPECT_EQ(t.row(2), "<00008> Taro" + std::string(13, ' ') + "before");
  EXPECT_EQ(t.row(3), "<00004>" + std::string(18, ' ') + "second");
  t.send("\r");
  ASSERT_TRUE(t.wait_for_text("last line")) << t.screen();
  t.wait_quiet(60);
  const std::vector<std::string> page = {
      "",
      "=== <1> fj.nul?hidden, 95/01/02 00:00:00",
      "From:    Taro? <taro@example.jp>",
      "Subject: before?after",
      "X-Junk: ???",
      "---",
      "body one?two",
      "?=== <9> fj.hidden",
      "last line",
      "",
  };
  for (size_t r = 0; r < page.size(); ++r) EXPECT_EQ(t.row(static_cast<int>(r) + 1), page[r]) << r + 1;
  t.send("x");  // the whole article was on its page: back to the list
  ASSERT_TRUE(t.wait_for_text("  fj.nul")) << t.screen();
  t.send("x\r");
  ASSERT_TRUE(t.wait_for_text("tail")) << t.screen();
  t.wait_quiet(60);
  EXPECT_EQ(t.row(4), "---?not a header");
  EXPECT_EQ(t.row(5), "tail");
  for (const char* key : {"\x1b", "q", "q"}) {  // an ESC alone, not as Alt with the next key
    t.send(key);
    t.wait_quiet(100);
  }
  ASSERT_TRUE(t.wait_exit());
  EXPECT_EQ(t.exit_status(), 0);
  EXPECT_TRUE(t.termios_restored()) << t.termios_difference();
  EXPECT_EQ(index_files_in(dir.path()), "");
}

// ---- Lines of several megabytes ---------------------------------------------

const std::string kLong(4 << 20, 'a');

TEST(InputFaults, LinesOfSeveralMegabytesTakeNoMoreMemory) {
  struct Case {
    const char* what;
    std::string log;
    int articles;  // in the one group, or 0 for "no article"
  };
  const std::string second = "=== <2> fj.test\r\n---\r\nx\r\n";
  const Case cases[] = {
      {"in a body", "=== <1> fj.test\r\nSubject: s\r\n---\r\n" + kLong + "\r\n" + second, 2},
      {"ending the log", "=== <1> fj.test\r\nSubject: s\r\n---\r\n" + kLong, 1},
      {"in a header", "=== <1> fj.test\r\nSubject: " + kLong + "\r\n---\r\nbody\r\n" + second, 2},
      {"as the separator", "=== <1> fj.test, " + kLong + "\r\nSubject: s\r\n---\r\nbody\r\n" + second, 2},
      {"the whole log, an article", "=== <1> fj.test," + kLong, 1},
      {"the whole log, no article", kLong, 0},
  };
  ScratchDir dir;
  write_bytes(dir / "small.log", "=== <1> fj.test\r\n---\r\nx\r\n");
  long baseline = run_program(ZEB_BINARY, {"small.log"}, "q").peak_kb;
  for (const Case& c : cases) {
    write_bytes(dir / "news.log", c.log);
    ProgramRun run = run_program(ZEB_BINARY, {"news.log"}, "q", {}, {.seconds = 30});
    // A copy of the line would take 4 MiB.
    EXPECT_LT(run.peak_kb, baseline + 1024) << c.what;
    if (c.articles == 0) {
      EXPECT_EQ(run.status, 1) << c.what;
      EXPECT_EQ(run.output, kBanner + scanning() + sjis("Netnewsのアーティクルがありません。\n")) << c.what;
      fs::remove(dir / "zeb_temp.idx");
      continue;
    }
    EXPECT_EQ(run.status, 0) << c.what;  // the menu came up, and "q" ended it
    EXPECT_NE(run.output.find(menu_line("fj.test", c.articles) + "\x1b[2;1H"), std::string::npos) << c.what;
    EXPECT_EQ(index_files_in(dir.path()), "") << c.what;
  }
}

TEST(InputFaults, TheArticleOfAMegabyteLineInThePager) {
  ScratchDir dir;
  write_bytes(dir / "news.log",
              "=== <1> fj.test\r\nSubject: " + kLong.substr(0, 1 << 20) + "\r\n---\r\n" + kLong + "\r\nend\r\n");
  install_zeb(dir.path(), "");
  Terminal t;
  t.start("exec ./zeb news.log", kUtf8, dir.path());
  ASSERT_TRUE(t.wait_for_text("fj.test")) << t.screen();
  t.send("\r");
  ASSERT_TRUE(t.wait_for_text("<32767>")) << t.screen();  // more screen lines than a count holds
  t.send("\r");
  ASSERT_TRUE(t.wait_for_text("=== <1> fj.test")) << t.screen();
  t.wait_quiet(60);
  EXPECT_EQ(t.row(3), "Subject: " + std::string(71, 'a'));
  EXPECT_EQ(t.row(23), std::string(80, 'a'));
  for (int page = 0; page < 3; ++page) {
    t.send("x");
    t.wait_quiet(60);
    EXPECT_EQ(t.row(2), std::string(80, 'a')) << page;
  }
  t.send("\x1b");
  t.wait_quiet(100);
  t.send("q");
  ASSERT_TRUE(t.wait_for_text("Newsgroup")) << t.screen();
  t.send("q");
  ASSERT_TRUE(t.wait_exit(20000));
  EXPECT_EQ(t.exit_status(), 0);
  EXPECT_TRUE(t.termios_restored()) << t.termios_difference();
  EXPECT_EQ(index_files_in(dir.path()), "");
}

// ---- Index files --------------------------------------------------------------

TEST(InputFaults, IndexFilesLeftBehindAreMadeAnew) {
  // Everything an earlier fatal end may leave, each larger than the new one.
  ScratchDir dir;
  write_bytes(dir / "news.log", kTwoGroups);
  for (const char* name : kIndexFiles) write_bytes(dir / name, std::string(9000, 'z'));
  ProgramRun run = run_zeb({"news.log"}, "\rqq");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find(menu_line("fj.a", 2) + "\x1b[3;1H" + menu_line("fj.b", 1) + "\x1b[2;1H"),
            std::string::npos);
  std::string list = first_list(run.output);
  EXPECT_NE(list.find("a-second"), std::string::npos) << list;
  EXPECT_EQ(list.find("b-only"), std::string::npos) << list;
  EXPECT_EQ(index_files_in(dir.path()), "");
}

// Where the system will not make another thread (a limit on processes), zeb
// indexes on the one it has: a log of several chunks, grouped and written as a
// large index is.
TEST(InputFaults, NoThreadToBeHad) {
  ScratchDir dir;
  open_to_all(dir.path(), true);
  std::string log;
  for (int i = 0; i < 12000; ++i) {
    log += "=== <" + std::to_string(i) + "> fj.g" + std::to_string(i % 37) + "\nSubject: s\n---\n" + std::string(100, 'x') + "\n";
  }
  write_bytes(dir / "news.log", crlf(log));
  // The leak check of a sanitizer build needs a thread of its own at the end.
  ProgramRun run =
      run_program(ZEB_BINARY, {"news.log"}, "q", {"ASAN_OPTIONS=detect_leaks=0"}, {.unprivileged = true, .processes = 1});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find(menu_line("fj.g0", 325)), std::string::npos);
  EXPECT_EQ(index_files_in(dir.path()), "");
}

// A disk that fills while the index files are written, or a file-size limit:
// words that name the directory, status 1, and no index file left to keep the
// disk full; never a menu over records that are not there.
TEST(InputFaults, IndexFilesThatCannotBeWritten) {
  auto not_written = [](const fs::path& dir) {
    return sjis("インデックスファイルを ") + dir.string() + sjis(" に書き込めません。空き容量を確かめてください。\n");
  };
  {
    // The index files are made where the names were, never written through a
    // link: /dev/full at every name is replaced.
    ScratchDir dir;
    write_bytes(dir / "news.log", kTwoGroups);
    for (const char* name : kIndexFiles) fs::create_symlink("/dev/full", dir / name);
    ProgramRun run = run_zeb({"news.log"}, "q");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(index_files_in(dir.path()), "");
  }
  // A file size limit stops the article index after its first record; in the
  // wide layout, its entries as the log is scanned, or its groups' runs after
  // them, or the group list of a log whose every article has a group of its
  // own, 56 bytes a group against the index's 24 an article.
  std::string wide_log;
  std::string groups_log;
  for (int i = 0; i < 70000; ++i) {
    wide_log += "=== <1> fj.g" + std::to_string(i % 3) + "\n---\n";
    groups_log += "=== <1> fj.g" + std::to_string(i) + "\n---\n";
  }
  const struct {
    std::string log;
    long limit;
  } limits[] = {{kTwoGroups, 500}, {wide_log, 300'000}, {wide_log, 1'200'000}, {groups_log, 2'500'000}};
  for (const auto& [log, limit] : limits) {
    ScratchDir dir;
    write_bytes(dir / "news.log", log);
    ProgramRun run = run_program(ZEB_BINARY, {"news.log"}, "\r", {}, {.file_size = limit});
    EXPECT_EQ(run.status, 1) << limit;
    EXPECT_EQ(run.output, kBanner + scanning() + not_written(dir.path())) << limit;
    EXPECT_EQ(index_files_in(dir.path()), "") << limit;
  }
}

// The log is opened again by its name for each article list, and ends zeb once
// it is no file; the article index is read from the file zeb holds, whatever
// has taken its name.
TEST(InputFaults, AFileReplacedByADirectoryWhileTheMenuRuns) {
  struct Case {
    const char* file;
    std::string message;  // as the terminal shows it; "" for none, the list shown
  };
  const Case cases[] = {
      {"zeb_temp.idx", ""},
      {"news.log", "ログファイルがオープン出来ません\r\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    write_bytes(dir / "news.log", kTwoGroups);
    install_zeb(dir.path(), "");
    Terminal t;
    t.start("exec ./zeb news.log", kUtf8, dir.path());
    ASSERT_TRUE(t.wait_for_text("fj.b")) << t.screen();
    fs::remove(dir / c.file);
    fs::create_directory(dir / c.file);
    t.send("\r");
    if (c.message.empty()) {
      ASSERT_TRUE(t.wait_for_text("a-second")) << t.screen();
      t.send("qq");
    }
    ASSERT_TRUE(t.wait_exit()) << c.file;
    EXPECT_EQ(t.exit_status(), c.message.empty() ? 0 : 1) << c.file;
    EXPECT_TRUE(t.termios_restored()) << c.file << ": " << t.termios_difference();
    EXPECT_NE(t.output().find(c.message), std::string::npos) << c.file << "\n" << t.screen();
    EXPECT_TRUE(fs::is_directory(dir / c.file)) << c.file;
    EXPECT_EQ(fs::exists(dir / "ng_list.idx"), !c.message.empty()) << c.file;
  }
}

// ---- The settings file ------------------------------------------------------------

// 30 newsgroups, so that the menu shows how many rows vsize gives it.
std::string thirty_groups() {
  std::string log;
  for (int g = 0; g < 30; ++g) log += "=== <1> fj.g" + std::to_string(g + 10) + "\n---\nx\n";
  return crlf(log);
}

// Starts zeb with `cfg` as its settings file (`make_cfg` may then spoil it) and
// gives the last row the menu fills; the program is then left with "q".
int menu_rows(const std::string& what, const std::string& cfg, void (*make_cfg)(const fs::path&) = nullptr) {
  ScratchDir dir;
  write_bytes(dir / "news.log", thirty_groups());
  install_zeb(dir.path(), cfg);
  if (make_cfg) make_cfg(dir / "zeb.cfg");
  open_to_all(dir.path(), true);
  Terminal t;
  t.start("exec " + unprivileged_prefix() + "./zeb news.log", kUtf8, dir.path());
  EXPECT_TRUE(t.wait_for_text("fj.g10")) << what << "\n" << t.screen();
  t.wait_quiet(60);
  int last = 1;
  while (last < t.rows() && t.row(last + 1).rfind("    fj.g", 0) == 0) ++last;
  t.send("q");
  EXPECT_TRUE(t.wait_exit()) << what;
  EXPECT_EQ(t.exit_status(), 0) << what;
  EXPECT_TRUE(t.termios_restored()) << what << ": " << t.termios_difference();
  EXPECT_EQ(index_files_in(dir.path()), "") << what;
  return last;
}

TEST(InputFaults, SettingsFilesThatCannotBeReadLeaveTheDefaults) {
  EXPECT_EQ(menu_rows("readable", "vsize = 5\r\n"), 5);
  EXPECT_EQ(menu_rows("unreadable", "vsize = 5\r\n", [](const fs::path& cfg) { forbid(cfg); }), 23);
  EXPECT_EQ(menu_rows("a directory", "", [](const fs::path& cfg) {
              fs::remove(cfg);
              fs::create_directory(cfg);
              write_bytes(cfg / "zeb.cfg", "vsize = 5\r\n");
            }),
            23);
}

TEST(InputFaults, SettingsFilesOfBinaryBytesAndLongLines) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string cfg;
    int rows;
  };
  const Case cases[] = {
      {"a NUL ends the line's text", "vsize=5\0 9\r\n"s, 5},
      {"a NUL before the key", "\0vsize=5\r\n"s, 23},
      {"a NUL before the equals sign", "vsize\0=5\r\n"s, 23},
      {"0x1A ends the file", "vsize=5\r\n\x1Avsize=7\r\n", 5},
      {"0x1A first", "\x1Avsize=5\r\n", 23},
      {"control bytes in values", "quote=\x1b[31m\r\nfol_fwd=\x01\x02\x7f\xff\r\nvsize=6\r\n", 6},
      // Longer lines come in parts of 255 bytes, each a line of its own.
      {"a long value, then a setting", "fol_fwd = " + std::string(300, 'x') + "\r\nvsize = 5\r\n", 5},
      {"the tail of a long comment", "#" + std::string(254, 'x') + "vsize=5\r\n", 5},
      // The part that closes the quote holds no "=", so its quote counts for nothing.
      {"a quote closed in a later part",
       "fol_fwd = \"" + std::string(300, 'x') + "\"\r\nvsize = 5\r\n", 23},
  };
  for (const Case& c : cases) EXPECT_EQ(menu_rows(c.what, c.cfg), c.rows) << c.what;

  // Random bytes: whatever vsize they make, the menu comes up within the terminal.
  std::mt19937 random(20240601);
  for (int round = 0; round < 3; ++round) {
    std::string cfg(4096, '\0');
    for (char& b : cfg) b = static_cast<char>(random());
    int rows = menu_rows("random bytes", cfg);
    EXPECT_GE(rows, 2) << round;
    EXPECT_LE(rows, 24) << round;
  }
}

}  // namespace
