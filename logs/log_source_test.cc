#include "logs/log_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "index/scan_log.h"
#include "logs/to_shift_jis.h"
#include "platform/console.h"
#include "platform/file.h"
#include "tests/file_bytes.h"
#include "tests/gzip_bytes.h"
#include "tests/log_codes.h"
#include "tests/scanned_records.h"
#include "tests/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// TMPDIR pointed at a directory of the test's own while it lives.
class LogSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("TMPDIR")) old_tmpdir_ = old;
    fs::create_directory(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
  }
  void TearDown() override {
    if (old_tmpdir_) setenv("TMPDIR", old_tmpdir_->c_str(), 1);
    else unsetenv("TMPDIR");
  }

  // A pipe that holds `bytes` and then ends, named as the shell names one.
  std::string pipe_holding(const std::string& bytes) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(ends[1]);
    reader_ = ends[0];
    return "/proc/self/fd/" + std::to_string(ends[0]);
  }
  ~LogSourceTest() override {
    if (reader_ >= 0) close(reader_);
  }

  ScratchDir dir;
  fs::path tmp = dir / "tmp";

 private:
  std::optional<std::string> old_tmpdir_;
  int reader_ = -1;
};

// What the phases read of the log: every byte, as it lies.
std::string read_source(const LogSource& source) {
  File file;
  EXPECT_TRUE(source.open(file));
  std::string bytes;
  char piece[65536];
  while (size_t got = file.read_raw_at(static_cast<int64_t>(bytes.size()), piece, sizeof piece)) {
    bytes.append(piece, got);
  }
  EXPECT_EQ(static_cast<int64_t>(bytes.size()), source.size());
  return bytes;
}

// 40 KB, so that a pipe holds it whole.
std::string log_text() {
  std::string text;
  for (int i = 0; text.size() < 40000; ++i) text += "=== <" + std::to_string(i) + "> fj.test\r\n---\r\nbody\r\n";
  return text;
}

TEST_F(LogSourceTest, ARegularFileIsReadWhereItLies) {
  write_bytes(dir / "news.log", log_text());
  LogSource source((dir / "news.log").string());
  EXPECT_FALSE(source.copied());
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_EQ(read_source(source), log_text());
}

// "/dev/stdin" and "/dev/fd/N" are the descriptors themselves, never reopened:
// for a file, which is then read where it lies, and for a stream.
TEST_F(LogSourceTest, ADescriptorNamedIsReadItself) {
  write_bytes(dir / "news.log", log_text());
  int file = ::open((dir / "news.log").c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::lseek(file, 100, SEEK_SET), 100);
  for (std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    LogSource source(prefix + std::to_string(file));
    EXPECT_FALSE(source.copied());
    EXPECT_EQ(read_source(source), log_text());
  }
  ::close(file);
  const std::string pipe = pipe_holding(log_text());
  LogSource source("/dev/fd/" + pipe.substr(pipe.rfind('/') + 1));
  source.complete();
  EXPECT_TRUE(source.copied());
  EXPECT_EQ(read_source(source), log_text());
}

// What no log is: a descriptor not open, a name that only looks like one, and a
// terminal, the place keys come from (also where a closed standard input lets
// the keys' terminal take descriptor 0).
TEST(LogSourceDeathTest, NoLogToRead) {
  ScratchDir dir;
  int master = -1, terminal = -1;
  ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
  const std::string names[] = {"/dev/fd/999", "/dev/fd/", "/dev/fd/1x", "/proc/self/fd/-1",
                               "/dev/fd/" + std::to_string(terminal), ""};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EXIT(
        {
          int out = ::open("console.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
          setenv("LC_ALL", "C", 1);
          console_init(-1, out);
          LogSource source(name);
          std::exit(0);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(read_bytes("console.out"), kLogNotFound);
  }
  ::close(master);
  ::close(terminal);
}

TEST_F(LogSourceTest, StreamsAndCompressedLogsAreCopiedWhole) {
  const std::string plain = log_text();
  const std::string half = plain.substr(0, plain.size() / 2);
  struct Case {
    const char* what;
    bool stream;
    std::string bytes;
    std::string copied;
  } cases[] = {
      {"a pipe", true, plain, plain},
      {"an empty pipe", true, "", ""},
      {"a gzip file", false, gzip_bytes(plain), plain},
      {"a gzip stream", true, gzip_bytes(plain), plain},
      {"two gzip members", false, gzip_bytes(half) + gzip_bytes(plain.substr(half.size())), plain},
      {"bytes after the last member", false, gzip_bytes(plain) + std::string(512, '\0'), plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = (dir / "news.log.gz").string();
    if (c.stream) path = pipe_holding(c.bytes);
    else write_bytes(path, c.bytes);
    LogSource source(path);
    source.complete();
    EXPECT_TRUE(source.copied());
    // Read twice, as the scanner and the article list do; and nothing named.
    EXPECT_EQ(read_source(source), c.copied);
    EXPECT_EQ(read_source(source), c.copied);
    EXPECT_TRUE(fs::is_empty(tmp));
    if (!c.stream) {
      EXPECT_EQ(read_bytes(path), c.bytes);
    }
  }
}

// A copy has no limit but its directory's room: a packed log of more than 2 GiB
// is copied whole, and the article that begins beyond 2 GiB is scanned with the
// rest. The gigabytes between are zeros, a few megabytes packed.
TEST_F(LogSourceTest, ACopyIsNotCutAt2GiB) {
  if (fs::space(tmp).available < (uintmax_t{3} << 30)) GTEST_SKIP() << "3 GiB free are wanted in " << tmp;
  const std::string first = "=== <1> fj.a\n---\nbody\n=== the rest of the stretch is no article\n";
  const std::string last = "\n=== <2> fj.b\n---\nbody\n";
  const std::string zeros = gzip_bytes(std::string(64 << 20, '\0'));
  std::string log = gzip_bytes(first);
  for (int i = 0; i < 32; ++i) log += zeros;  // 2 GiB
  log += gzip_bytes(last);
  write_bytes(dir / "news.log.gz", log);
  {
    LogSource source((dir / "news.log.gz").string());
    ScannedArticles scanned = scan_log(source);
    const int64_t size = static_cast<int64_t>(first.size() + last.size()) + (int64_t{1} << 31);
    EXPECT_EQ(source.size(), size);
    ASSERT_EQ(scanned.count, 2u);
    ASSERT_TRUE(scanned.wide);
    EXPECT_EQ(wide_entries(scanned)[1].offset, size - static_cast<int64_t>(last.size()) + 1);
  }
  EXPECT_TRUE(fs::is_empty(tmp));
}

// A stream of any length, written on a thread of its own as it is read.
class Stream {
 public:
  explicit Stream(std::string bytes) : bytes_(std::move(bytes)) {
    EXPECT_EQ(pipe(ends_), 0);
    writer_ = std::thread([this] {
      for (size_t at = 0; at < bytes_.size();) {
        ssize_t done = write(ends_[1], bytes_.data() + at, bytes_.size() - at);
        if (done <= 0) break;
        at += static_cast<size_t>(done);
      }
      close(ends_[1]);
    });
  }
  ~Stream() {
    writer_.join();
    close(ends_[0]);
  }
  std::string path() const { return "/dev/fd/" + std::to_string(ends_[0]); }

 private:
  std::string bytes_;
  int ends_[2] = {-1, -1};
  std::thread writer_;
};

// Japanese that comes only after megabytes of ASCII still tells the code, in a
// file (told on every core) and in a stream (told as it is copied); and a
// Shift-JIS stream is the copy the phases read from its first kana on.
TEST_F(LogSourceTest, TheCodeIsToldFromTheWholeLog) {
  std::string ascii;
  while (ascii.size() < (3 << 20)) ascii += "=== <1> fj.english\r\nSubject: plain\r\n---\r\nNothing but ASCII here.\r\n";
  const std::string sjis = ascii + read_bytes(fs::path(ZEB_SOURCE_DIR) / "tests/fixtures/plain_lf.log") + ascii;
  for (LogCode code : {LogCode::sjis, LogCode::euc, LogCode::jis, LogCode::utf8}) {
    const std::string log = in_code(sjis, code);
    for (bool stream : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(code)) + (stream ? " stream" : " file"));
      write_bytes(dir / "news.log", log);
      std::optional<Stream> pipe;
      if (stream) pipe.emplace(gzip_bytes(log));
      LogSource source(stream ? pipe->path() : (dir / "news.log").string());
      source.complete();
      EXPECT_EQ(source.code(), code);
      EXPECT_EQ(source.copied(), stream || code != LogCode::sjis);
      EXPECT_TRUE(read_source(source) == sjis);
      EXPECT_TRUE(fs::is_empty(tmp));
    }
  }
}

// `logcode` reads the log in the code it names, whatever its bytes would tell:
// "\xC2\xA1" fits both EUC-JP and UTF-8, so it is read as Shift-JIS unless a
// code is named; a Shift-JIS kanji is malformed in EUC-JP and UTF-8.
TEST_F(LogSourceTest, ACodeNamedIsTheCodeRead) {
  const std::string both = "=== <1> fj.a\r\nSubject: \xC2\xA1\r\n---\r\n";
  const std::string kanji = "=== <1> fj.a\r\nSubject: \x8A\xBF\r\n---\r\n";
  auto converted = [](const std::string& text, LogCode code) {
    std::string out;
    ToShiftJis converter(code);
    converter.convert(text, out);
    converter.finish(out);
    return out;
  };
  const struct {
    const std::string& log;
    std::optional<LogCode> code;
    std::string read;
  } cases[] = {
      {both, std::nullopt, both},
      {both, LogCode::sjis, both},
      {both, LogCode::euc, converted(both, LogCode::euc)},
      {both, LogCode::utf8, converted(both, LogCode::utf8)},
      {kanji, LogCode::euc, converted(kanji, LogCode::euc)},
      {kanji, LogCode::utf8, converted(kanji, LogCode::utf8)},
      {kanji, LogCode::jis, converted(kanji, LogCode::jis)},
  };
  EXPECT_NE(converted(both, LogCode::euc), both);
  EXPECT_NE(converted(both, LogCode::utf8), converted(both, LogCode::euc));
  for (const auto& c : cases) {
    for (bool stream : {false, true}) {
      SCOPED_TRACE(c.log + " " + std::to_string(c.code ? static_cast<int>(*c.code) : -1) + (stream ? " stream" : ""));
      write_bytes(dir / "news.log", c.log);
      std::optional<Stream> pipe;
      if (stream) pipe.emplace(c.log);
      LogSource source(stream ? pipe->path() : (dir / "news.log").string(), c.code);
      source.complete();
      EXPECT_EQ(read_source(source), c.read);
    }
  }
}

// A character with no Shift-JIS form becomes one 〓, and nothing else moves.
TEST_F(LogSourceTest, ACharacterWithoutAShiftJisForm) {
  const struct {
    const char* what;
    std::string log;
  } cases[] = {
      {"JIS X 0212 in EUC-JP", "=== <1> fj.a\nSubject: \xA4\xA2\x8F\xB0\xA1\xA4\xA4 end\n---\n"},
      {"an emoji in UTF-8", "=== <1> fj.a\nSubject: \xE3\x81\x82\xF0\x9F\x98\x80\xE3\x81\x84 end\n---\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(dir / "news.log", c.log);
    LogSource source((dir / "news.log").string());
    source.complete();
    EXPECT_EQ(read_source(source), "=== <1> fj.a\nSubject: \x82\xA0\x81\xAC\x82\xA2 end\n---\n");
  }
}

}  // namespace
