// Logs handed over the ways a shell hands over a stream, and logs compressed with
// gzip: zeb shows them exactly as it shows the plain log file, and the private
// copy it reads them from is never left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "logs/log_source.h"
#include "tests/gzip_bytes.h"
#include "tests/index_files.h"
#include "tests/log_builder.h"
#include "tests/packed_bytes.h"
#include "tests/run_program.h"
#include "tests/sanitized.h"
#include "tests/scratch_dir.h"
#include "tests/shown_bytes.h"
#include "tests/sjis_text.h"
#include "tests/terminal.h"

namespace {

namespace fs = std::filesystem;

const std::string kBanner = "PELICOM Netnews LOG-Viewer 'ZEB' Version0.01\n";


// Two groups; the first article takes two pages.
std::string two_group_log() {
  std::vector<TestArticle> articles;
  for (int i = 1; i <= 3; ++i) {
    TestArticle a;
    a.number = i;
    a.group = i == 2 ? "fj.other" : "fj.first";
    a.subject = "subject " + std::to_string(i);
    for (int line = 1; line <= (i == 1 ? 30 : 3); ++line) {
      a.body.push_back("line " + std::to_string(line) + " of article " + std::to_string(i));
    }
    articles.push_back(a);
  }
  return log_text(articles);
}

using Screen = std::vector<std::string>;

// From the menu through the first group's list and articles, and back: each key
// with a text that shows its screen is there.
struct Step {
  const char* keys;
  const char* shows;
};
const Step kWalk[] = {
    {"", "fj.other"},
    {"\r", "subject 3"},
    {"\r", "line 1 of article 1"},
    {"x", "line 30 of article 1"},
    {"x", "subject 3"},
    {"x\r", "line 3 of article 3"},
    {"\x1b", "subject 1"},
    {"q", "fj.other"},
    {"x\r", "subject 2"},
    {"\r", "line 3 of article 2"},
};

class LogStreams : public testing::Test {
 protected:
  void SetUp() override {
    write_bytes(dir / "news.log", two_group_log());
    write_bytes(dir / "news.log.gz", gzip_bytes(two_group_log()));
    fs::create_directory(tmp);
    install_zeb(dir.path(), "");
  }

  void start(const std::string& command_line) {
    t = std::make_unique<Terminal>(24, 80);
    t->start(command_line, {"LC_ALL=C.UTF-8", "TMPDIR=" + tmp.string()}, dir.path());
  }

  // The screens of the walk, each once it is drawn whole.
  std::vector<Screen> walk() {
    std::vector<Screen> screens;
    for (const Step& step : kWalk) {
      t->send(step.keys);
      EXPECT_TRUE(t->wait_for_text(step.shows)) << step.shows << "\n" << t->screen();
      t->wait_quiet(50);
      screens.push_back(screen_rows(*t));
    }
    return screens;
  }

  // From the walk's last page back through the list and the menu to the end.
  void leave() {
    t->send("\x1b");
    ASSERT_TRUE(t->wait_for([&] { return t->row(1) == "  fj.other"; })) << t->screen();
    t->send("qq");
  }

  void expect_nothing_left() {
    EXPECT_TRUE(fs::is_empty(tmp)) << "a copy of the log is left";
    EXPECT_EQ(index_files_in(dir.path()), "");
  }

  ScratchDir dir;
  fs::path tmp = dir / "tmp";
  std::unique_ptr<Terminal> t;
};

// A way of handing over the log: the command line that starts zeb, and the
// packing whose files it reads, when it reads one.
struct Way {
  std::string name;  // the test's
  std::string command_line;
  const PackingTool* tool = nullptr;
  bool without_proc = false;
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

std::vector<Way> every_way() {
  std::vector<Way> ways = {
      {"ProcessSubstitution", "exec bash -c 'exec ./zeb <(cat news.log)'"},
      {"PipeAsDevStdin", "cat news.log | ./zeb /dev/stdin"},
      // A pipe made by someone else cannot be opened again through /proc.
      {"AnotherUsersPipeAsDevStdin", "cat news.log | " + unprivileged_prefix() + "./zeb /dev/stdin"},
      {"FileAsDevFd0", "exec ./zeb /dev/fd/0 < news.log"},
      {"Fifo", "cat news.log > fifo & exec ./zeb fifo"},
      {"GzipFile", "exec ./zeb news.log.gz"},
      {"GzipFileOfTwoMembers", "exec ./zeb twice.log.gz"},
      {"GzipStream", "exec bash -c 'exec ./zeb <(cat news.log.gz)'"},
      {"GzipStreamAsDevStdin", "cat news.log.gz | ./zeb /dev/stdin"},
      {"AnotherUsersGzipStream", "cat news.log.gz | " + unprivileged_prefix() + "./zeb /proc/self/fd/0"},
  };
  // Every packing, known by its first bytes whatever the file's name says, as a
  // file, as a stream, and in two parts packed one after the other.
  for (const PackingTool& tool : packing_tools()) {
    const std::string file = std::string("packed-") + tool.name + ".gz";
    ways.push_back({std::string(tool.name) + "File", "exec ./zeb " + file, &tool});
    ways.push_back({std::string(tool.name) + "Stream", "cat " + file + " | ./zeb /dev/stdin", &tool});
    if (tool.members) ways.push_back({std::string(tool.name) + "TwoParts", "exec ./zeb two-" + file, &tool});
  }
  // Without /proc, which only root can hide (in a mount namespace of its own).
  for (const auto& [name, log] : {std::pair{"WithoutProc", "news.log"}, std::pair{"GzipWithoutProc", "news.log.gz"}}) {
    ways.push_back({name,
                    std::string("exec unshare --mount sh -c 'mount -t tmpfs none /proc && cat ") + log +
                        " | ./zeb /dev/stdin'",
                    nullptr, true});
  }
  return ways;
}

// One test a way, so that they run side by side.
class LogStreamWays : public LogStreams, public testing::WithParamInterface<Way> {};

TEST_P(LogStreamWays, ShowTheSameScreensAsThePlainLogFile) {
  const Way& way = GetParam();
  if (way.without_proc && !running_as_root()) GTEST_SKIP() << "only root can hide /proc";
  // The runtime of a sanitizer build cannot do without it.
  if (way.without_proc && kSanitized) GTEST_SKIP() << "a sanitizer build needs /proc";

  start("exec ./zeb news.log");
  const std::vector<Screen> plain = walk();
  leave();
  ASSERT_TRUE(t->wait_exit());

  mkfifo((dir / "fifo").c_str(), 0600);
  write_bytes(dir / "twice.log.gz", gzip_bytes(two_group_log().substr(0, 1000)) +
                                         gzip_bytes(two_group_log().substr(1000)));
  if (way.tool) {
    const std::string log = two_group_log();
    const std::string file = std::string("packed-") + way.tool->name + ".gz";
    write_bytes(dir / file, packed_bytes(*way.tool, log));
    if (way.tool->members) {
      write_bytes(dir / ("two-" + file),
                  packed_bytes(*way.tool, log.substr(0, 700)) + packed_bytes(*way.tool, log.substr(700)));
    }
  }
  // For the other user's stream.
  fs::permissions(dir.path(), fs::perms::all);
  fs::permissions(tmp, fs::perms::all);

  SCOPED_TRACE(way.command_line);
  start(way.command_line);
  ASSERT_TRUE(t->wait_for_text("fj.other")) << t->screen();
  // While zeb runs, its copy has no name anywhere.
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_EQ(walk(), plain);
  leave();
  ASSERT_TRUE(t->wait_exit()) << t->screen();
  EXPECT_EQ(t->exit_status(), 0);
  EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
  expect_nothing_left();
  EXPECT_EQ(read_bytes(dir / "news.log.gz"), gzip_bytes(two_group_log()));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, LogStreamWays, testing::ValuesIn(every_way()),
                         [](const testing::TestParamInfo<Way>& info) { return info.param.name; });

// The terminal is where the keys come from, never the log; with standard input
// closed, the terminal zeb opens for its keys would take its place.
TEST_F(LogStreams, NoLogFromTheTerminal) {
  for (const char* command_line : {"exec ./zeb /dev/stdin", "exec ./zeb /dev/stdin <&-", "exec ./zeb /dev/fd/0 <&-"}) {
    SCOPED_TRACE(command_line);
    start(command_line);
    ASSERT_TRUE(t->wait_exit()) << t->screen();
    EXPECT_EQ(t->exit_status(), 1);
    EXPECT_NE(t->output().find("ログファイルがみつかりません"), std::string::npos) << t->screen();
    EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
    expect_nothing_left();
  }
}

TEST_F(LogStreams, NoCopyIsLeftWhateverEndsZeb) {
  for (int sig : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(sig);
    start("exec ./zeb news.log.gz");
    ASSERT_TRUE(t->wait_for_text("fj.other")) << t->screen();
    t->signal(sig);
    ASSERT_TRUE(t->wait_exit());
    EXPECT_EQ(t->exit_status(), 128 + sig);
    EXPECT_TRUE(fs::is_empty(tmp));
    // A killed zeb leaves its index files, which no later zeb made: they stay.
    for (const char* name : kIndexFiles) fs::remove(dir / name);
  }
  // A fatal end once the copy is made: a compressed log without an article.
  write_bytes(dir / "none.log.gz", gzip_bytes("no article here\r\n"));
  ProgramRun run = run_program(ZEB_BINARY, {"none.log.gz"}, "", {"TMPDIR=" + tmp.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.output.ends_with(sjis("Netnewsのアーティクルがありません。\n"))) << shown_bytes(run.output);
  EXPECT_TRUE(fs::is_empty(tmp));
  fs::remove(dir / "zeb_temp.idx");  // the empty index a fatal end leaves

  // A FIFO nobody writes to: zeb waits for the stream, and Ctrl-C still ends it.
  mkfifo((dir / "fifo").c_str(), 0600);
  start("exec ./zeb fifo");
  ASSERT_TRUE(t->wait_for_text("Version0.01")) << t->screen();
  t->send("\x03");
  ASSERT_TRUE(t->wait_exit()) << t->screen();
  EXPECT_EQ(t->exit_status(), 128 + SIGINT);
  EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
  expect_nothing_left();
}

// The size of the copy zeb is making in `tmp`, once it has one: -1 before. zeb
// keeps another file there, without a name too, for what zeb-edit notes; it
// stays empty, so the copy is the largest.
int64_t copy_size(pid_t pid, const fs::path& tmp) {
  std::error_code error;
  int64_t largest = -1;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    fs::path target = fs::read_symlink(entry.path(), error);
    if (!error && target.string().starts_with(tmp.string())) {
      struct stat st {};
      if (stat(entry.path().c_str(), &st) == 0) largest = std::max<int64_t>(largest, st.st_size);
    }
  }
  return largest;
}

// Inflating a log that compresses a thousandfold, zeb reads its whole input at
// once and then only writes: a signal is acted on while it does, long before the
// copy reaches the file-size limit, where zeb would end with the copy's message.
// The limit is high, so that the signal, sent once the copy is seen, comes in
// time even on a slow machine.
TEST_F(LogStreams, ASignalEndsTheInflatingOfAVeryCompressibleLog) {
  const std::string member = gzip_bytes(std::string(64 << 20, '\0'));
  std::string log;
  for (int i = 0; i < 32; ++i) log += member;  // 2 GiB in 2 MB
  write_bytes(dir / "zeros.log.gz", log);
  start("ulimit -f 3670016; exec ./zeb zeros.log.gz");  // 1.75 GiB
  ASSERT_TRUE(t->wait_for([&] { return copy_size(t->pid(), tmp) > 0; }, 20000)) << t->screen();
  t->signal(SIGINT);
  ASSERT_TRUE(t->wait_exit(20000)) << t->screen();
  EXPECT_EQ(t->exit_status(), 128 + SIGINT) << t->screen();
  EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
  expect_nothing_left();
}

// The ways a copy cannot be made: a message of its own, status 1, and no copy and
// no index file left.
TEST_F(LogStreams, CompressedLogsThatCannotBeReadAndCopiesThatCannotBeWritten) {
  const std::string gz = gzip_bytes(two_group_log());
  // Each packing, corrupt and cut short, as a file and as a stream.
  for (const PackingTool& tool : packing_tools()) {
    const std::string whole = packed_bytes(tool, two_group_log());
    std::string corrupt = whole;
    for (size_t i = 10; i < 14; ++i) corrupt[i] = '\xFF';
    std::vector<std::string> logs = {corrupt};
    if (tool.cut_short_shows) logs.push_back(whole.substr(0, whole.size() / 2));
    for (const std::string& bytes : logs) {
      write_bytes(dir / "news.log.gz", bytes);
      for (const char* how : {"exec ./zeb news.log.gz", "cat news.log.gz | ./zeb /dev/stdin"}) {
        SCOPED_TRACE(std::string(tool.name) + ": " + how + (bytes == corrupt ? ", corrupt" : ", cut short"));
        start(how);
        ASSERT_TRUE(t->wait_exit()) << t->screen();
        EXPECT_EQ(t->exit_status(), 1);
        EXPECT_EQ(t->row(2), "ログファイルを解析中です....") << t->screen();
        EXPECT_EQ(t->row(3), "圧縮されたログが壊れているか、途中で切れています。") << t->screen();
        EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
        expect_nothing_left();
      }
    }
  }

  std::string corrupt = gz;
  for (size_t i = 20; i < 60; ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
  std::string bad_check = gz;
  bad_check[bad_check.size() - 6] = static_cast<char>(bad_check[bad_check.size() - 6] ^ 1);
  // The copy is made as the log is scanned; only where it cannot even be begun
  // does zeb end before it says it scans.
  const std::string broken = sjis("ログファイルを解析中です....\n圧縮されたログが壊れているか、途中で切れています。\n");
  const std::string scanning = sjis("ログファイルを解析中です....\n");
  struct Case {
    const char* what;
    std::string log;
    std::vector<std::string> env;
    RunLimits limits;
    std::string message;  // otherwise: that the copy cannot be written where TMPDIR says
  } cases[] = {
      {"cut short", gz.substr(0, gz.size() / 2), {}, {}, broken},
      {"without its trailer", gz.substr(0, gz.size() - 8), {}, {}, broken},
      {"corrupt", corrupt, {}, {}, broken},
      {"a wrong check sum", bad_check, {}, {}, broken},
      {"a file-size limit", gzip_bytes(std::string(100000, 'a')), {}, {.file_size = 4096}, scanning},
      {"no such directory", gz, {"TMPDIR=" + (dir / "none").string()}, {}, ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(dir / "news.log.gz", c.log);
    std::vector<std::string> env = c.env;
    if (env.empty()) env.push_back("TMPDIR=" + tmp.string());
    const std::string where = env[0].substr(env[0].find('=') + 1);
    if (c.message.empty() || c.message == scanning) {
      c.message += sjis("ログの一時コピーを ") + where + sjis(" に書き込めません。空き容量を確かめてください。\n");
    }
    ProgramRun run = run_program(ZEB_BINARY, {"news.log.gz"}, "", env, c.limits);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, kBanner + c.message) << shown_bytes(run.output);
    expect_nothing_left();
  }
}

// A packed log whose header asks for more memory than unpacking may take is
// refused with a message of its own, as a file and as a stream, before the
// memory is taken; an empty compress file is read as empty, a log without an
// article.
TEST_F(LogStreams, PackedLogsThatNeedTooMuchMemoryAndAnEmptyCompressFile) {
  const std::string log = two_group_log();
  const std::string too_big = "圧縮されたログの展開には、zebの上限256MiBを超えるメモリが要ります。";
  const struct {
    const char* what;
    std::string packed;
    std::string message;
  } cases[] = {
      {"lzma claiming a 4 GiB dictionary",
       with_dictionary(packed_bytes({"lzma", {"xz", "--format=lzma", "-c"}}, log), UINT32_MAX), too_big},
      {"xz claiming a 4 GiB dictionary", with_dictionary(packed_bytes({"xz", {"xz", "-c"}}, log), UINT32_MAX),
       too_big},
      {"zstd --long=31", packed_bytes({"zstd", {"zstd", "-q", "--long=31", "-c"}}, log), too_big},
      {"an empty compress file", packed_bytes({"compress", {"compress", "-c", "-f"}}, ""),
       "Netnewsのアーティクルがありません。"},
  };
  for (const auto& c : cases) {
    write_bytes(dir / "news.log.gz", c.packed);
    for (const char* how : {"exec ./zeb news.log.gz", "cat news.log.gz | ./zeb /dev/stdin"}) {
      SCOPED_TRACE(std::string(c.what) + ": " + how);
      start(how);
      ASSERT_TRUE(t->wait_exit()) << t->screen();
      EXPECT_EQ(t->exit_status(), 1);
      EXPECT_EQ(t->row(2), "ログファイルを解析中です....") << t->screen();
      EXPECT_EQ(t->row(3), c.message) << t->screen();
      EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
      fs::remove(dir / "zeb_temp.idx");  // the empty index the end of a log without an article leaves
      expect_nothing_left();
    }
  }
}

}  // namespace
