#include "platform/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/scratch_dir.h"

// The test binary is linked with --wrap=pwritev, so that a test can make the
// system take fewer bytes than a write of many pieces hands it, as a full disk or
// a signal can. Writes pass whole unless `pwritev_most` is set.
namespace {
size_t pwritev_most = 0;
}  // namespace

extern "C" ssize_t __real_pwritev(int fd, const iovec* pieces, int count, off_t at);
extern "C" ssize_t __wrap_pwritev(int fd, const iovec* pieces, int count, off_t at) {
  if (pwritev_most == 0 || count == 0) return __real_pwritev(fd, pieces, count, at);
  iovec first = pieces[0];
  if (first.iov_len > pwritev_most) first.iov_len = pwritev_most;
  return __real_pwritev(fd, &first, 1, at);
}

namespace {

int lowest_free_descriptor() {
  const int fd = ::open("/", O_RDONLY | O_DIRECTORY);
  ::close(fd);
  return fd;
}

// Every bounded line read of a file, in order.
std::vector<std::string> lines_of(const std::string& path, size_t max, const char* mode = "r") {
  File f;
  EXPECT_TRUE(f.open(path, mode));
  std::vector<std::string> lines;
  char buf[300];
  while (size_t n = f.read_line(buf, max)) lines.emplace_back(buf, n);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextFile, ReadsDropCrAndStopAtTheEndOfFileByte) {
  ScratchDir dir;
  struct Case {
    std::string bytes;
    size_t max;
    Lines lines;
  } cases[] = {
      {"ab\r\ncd\r\n", 255, {"ab\n", "cd\n"}},
      {"ab\ncd", 255, {"ab\n", "cd"}},          // last line without a line feed
      {"a\rb\r\r\nc", 255, {"ab\n", "c"}},      // CR dropped wherever it stands
      {"ab\r\n\x1A" "cd\r\n", 255, {"ab\n"}},   // nothing after 0x1A is read
      {"ab\x1A\ncd", 255, {"ab"}},
      {"\x1A", 255, {}},
      {"abcdef\n", 3, {"abc", "def", "\n"}},    // a long line in parts
      {"abc\r\n", 3, {"abc", "\n"}},            // the line feed of a full part reads alone
      {"a\r\r\rbc\n", 3, {"abc", "\n"}},        // CRs do not take room in a part
      {"", 255, {}},
  };
  for (const Case& c : cases) {
    write_bytes(dir / "f.txt", c.bytes);
    EXPECT_EQ(lines_of("f.txt", c.max), c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST(TextFile, PositionsAreDiskOffsetsThatReadTheSameLineAgain) {
  ScratchDir dir;
  write_bytes(dir / "f.txt", "one\r\ntwo\r\n\r\nthree\r\n");
  File f;
  ASSERT_TRUE(f.open("f.txt", "r"));
  char buf[256];
  std::vector<int64_t> starts;
  Lines lines;
  for (;;) {
    starts.push_back(f.tell());
    size_t n = f.read_line(buf, 255);
    if (n == 0) break;
    lines.emplace_back(buf, n);
  }
  EXPECT_EQ(starts, (std::vector<int64_t>{0, 5, 10, 12, 19}));
  for (size_t i = lines.size(); i-- > 0;) {  // backwards, so seeks leave the buffer too
    ASSERT_TRUE(f.seek(starts[i]));
    ASSERT_EQ(f.read_line(buf, 255), lines[i].size());
    EXPECT_EQ(std::string(buf, lines[i].size()), lines[i]);
  }
}

TEST(TextFile, PositionsHoldAcrossTheBuffer) {
  // Lines long enough to cross the file's own buffer several times.
  ScratchDir dir;
  std::string bytes;
  std::vector<int64_t> starts;
  for (int i = 0; i < 5000; ++i) {
    starts.push_back(static_cast<int64_t>(bytes.size()));
    bytes += std::string(40 + i % 97, static_cast<char>('a' + i % 26)) + "\r\n";
  }
  write_bytes(dir / "f.txt", bytes);
  File f;
  ASSERT_TRUE(f.open("f.txt", "r"));
  char buf[256];
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(f.tell(), starts[i]);
    ASSERT_EQ(f.read_line(buf, 255), static_cast<size_t>(41 + i % 97));
  }
  for (int i : {4999, 0, 2500, 17}) {
    f.seek(starts[i]);
    ASSERT_EQ(f.read_line(buf, 255), static_cast<size_t>(41 + i % 97));
    EXPECT_EQ(buf[0], static_cast<char>('a' + i % 26));
  }
}

TEST(TextFile, SeekToTheEndLandsOnAnEndOfFileByteNearTheEnd) {
  ScratchDir dir;
  struct Case {
    std::string bytes;
    int64_t end;
  } cases[] = {
      {"abc\r\n", 5},
      {"abc\r\n\x1A", 5},
      {"ab\x1A" "c\x1A", 2},  // the first 0x1A among the last 128 bytes
      {"\x1A" + std::string(128, 'x'), 129},  // too far from the end to count
      {"\x1A" + std::string(127, 'x'), 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    write_bytes(dir / "f.txt", c.bytes);
    File f;
    ASSERT_TRUE(f.open("f.txt", "r+"));
    ASSERT_TRUE(f.seek_end());
    EXPECT_EQ(f.tell(), c.end) << testing::PrintToString(c.bytes);
  }
  write_bytes(dir / "f.bin", "ab\x1A");
  File b;
  ASSERT_TRUE(b.open("f.bin", "rb"));
  b.seek_end();
  EXPECT_EQ(b.tell(), 3);  // binary files end at their length
}

TEST(TextFile, WritesTurnLineFeedsIntoCrLf) {
  ScratchDir dir;
  {
    File f;
    ASSERT_TRUE(f.open("out.txt", "w"));
    EXPECT_TRUE(f.write("a\nb\n\nc"));
    EXPECT_EQ(f.tell(), 9);
    EXPECT_TRUE(f.close());
  }
  EXPECT_EQ(read_bytes(dir / "out.txt"), "a\r\nb\r\n\r\nc");
  {
    // Appending over the 0x1A that ends a text file.
    write_bytes(dir / "pad.txt", "old\r\n\x1A");
    File f;
    ASSERT_TRUE(f.open("pad.txt", "r+"));
    f.seek_end();
    f.write("new\n");
    EXPECT_TRUE(f.close());
  }
  EXPECT_EQ(read_bytes(dir / "pad.txt"), "old\r\nnew\r\n");
}

TEST(BinaryFile, PassesBytesUnchanged) {
  ScratchDir dir;
  std::string bytes("a\r\n\x1A\0b\n", 7);
  {
    File f;
    ASSERT_TRUE(f.open("f.bin", "wb"));
    f.write(bytes);
    ASSERT_TRUE(f.close());
  }
  EXPECT_EQ(read_bytes(dir / "f.bin"), bytes);
  File f;
  ASSERT_TRUE(f.open("f.bin", "r+b"));
  char buf[16];
  EXPECT_EQ(f.read(buf, sizeof buf), bytes.size());
  EXPECT_EQ(std::string(buf, bytes.size()), bytes);
  // Write in the middle, then read on: the two share one buffer.
  f.seek(1);
  f.write("XY", 2);
  EXPECT_EQ(f.read(buf, 2), 2u);
  EXPECT_EQ(std::string(buf, 2), std::string("\x1A\0", 2));
  ASSERT_TRUE(f.close());
  EXPECT_EQ(read_bytes(dir / "f.bin"), std::string("aXY\x1A\0b\n", 7));
}

// An expected end only shortens the reads: windows and line reads past it, from
// before it or from anywhere after, still give every byte, and a window as many
// as asked for until the file ends.
TEST(File, AnExpectedEndChangesNoByteRead) {
  ScratchDir dir;
  std::string bytes;
  for (int i = 0; bytes.size() < 600 * 1024; ++i) bytes += std::string(i % 300, static_cast<char>('a' + i % 26)) + "\n";
  write_bytes(dir / "f.bin", bytes);
  const int64_t size = static_cast<int64_t>(bytes.size());
  for (int64_t end : {int64_t{0}, int64_t{1}, int64_t{5000}, int64_t{200000}, size - 3, size, size + 9}) {
    for (int64_t from : {int64_t{0}, end / 2, end + 1}) {
      if (from > size) continue;
      File f;
      ASSERT_TRUE(f.open("f.bin", "rb"));
      f.seek(from);
      f.expect_end(end);
      std::string seen;
      for (size_t want = 1;; want = want * 7 % 5000 + 1) {
        std::string_view window = f.window(want);
        if (window.empty()) break;
        ASSERT_GE(window.size(), std::min<size_t>(want, bytes.size() - seen.size() - from)) << end << " " << from;
        size_t n = std::min(window.size(), want);
        seen.append(window.substr(0, n));
        f.skip(n);
        char line[256];
        if (size_t got = f.read_line(line, sizeof line)) seen.append(line, got);
      }
      EXPECT_TRUE(seen == bytes.substr(from)) << end << " " << from;
    }
  }
}

TEST(File, OpenModes) {
  ScratchDir dir;
  File f;
  EXPECT_FALSE(f.open("missing", "r"));
  EXPECT_FALSE(f.open("missing", "r+"));
  EXPECT_FALSE(f.open(".", "w"));  // a directory is no file
  write_bytes(dir / "keep", "text");
  ASSERT_TRUE(f.open("keep", "r+"));
  f.close();
  EXPECT_EQ(read_bytes(dir / "keep"), "text");
  ASSERT_TRUE(f.open("keep", "w"));
  f.close();
  EXPECT_EQ(read_bytes(dir / "keep"), "");
}

// A path others could have put something at: a link is never followed where the
// rules say so, an exclusive open makes its own file or none, and what is no
// plain file is refused at once, a FIFO without its other end too.
TEST(File, OpenRulesRefuseWhatOthersPutAtThePath) {
  ScratchDir dir;
  write_bytes(dir / "text", "old text");
  write_bytes(dir / "empty", "");
  std::filesystem::create_symlink("text", dir / "to-text");
  std::filesystem::create_symlink("nowhere", dir / "dangling");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("fifo", dir / "to-fifo");
  std::filesystem::create_symlink("/dev/zero", dir / "to-zero");
  std::filesystem::create_directory(dir / "box");
  const OpenRules no_follow{.no_follow = true};
  const OpenRules exclusive{.exclusive = true};
  const OpenRules regular{.regular_only = true};
  struct Case {
    const char* path;
    const char* mode;
    OpenRules rules;
    int error;  // 0: opened
  } cases[] = {
      {"text", "r", no_follow, 0},
      {"to-text", "r", no_follow, ELOOP},
      {"to-text", "r+", no_follow, ELOOP},
      {"dangling", "w", no_follow, ELOOP},
      {"to-text", "r", {}, 0},
      {"new", "w", exclusive, 0},
      {"empty", "w", exclusive, EEXIST},
      {"text", "w+", exclusive, EEXIST},
      {"to-text", "w", exclusive, EEXIST},
      {"dangling", "w", exclusive, EEXIST},
      {"fifo", "w", exclusive, EEXIST},
      {"text", "r", regular, 0},
      {"to-text", "r", regular, 0},
      {"fifo", "r", regular, EINVAL},
      {"fifo", "r+", regular, EINVAL},
      {"fifo", "w", regular, ENXIO},  // no reader: the system refuses it already
      {"to-fifo", "r", regular, EINVAL},
      {"to-zero", "r", regular, EINVAL},
      {"box", "r", regular, EISDIR},
      {"to-fifo", "r", {.no_follow = true, .regular_only = true}, ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.mode);
    std::filesystem::remove(dir / "new");
    const int free_before = lowest_free_descriptor();
    File f;
    errno = 0;
    const bool opened = f.open(c.path, c.mode, c.rules);
    const int error = opened ? 0 : errno;
    EXPECT_EQ(error, c.error) << std::strerror(error);
    // What was opened to be looked at and refused is closed again, and the File
    // holds nothing a close could fail on.
    EXPECT_EQ(lowest_free_descriptor() != free_before, opened);
    EXPECT_TRUE(f.close());
  }
  // Nothing refused was emptied, made or waited on.
  EXPECT_EQ(read_bytes(dir / "text"), "old text");
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));
}

// A file made where others may have put something: the user's own plain file
// is emptied where it is; a link, a FIFO or a second name of a file is replaced,
// never written through; a directory is refused.
TEST(File, CreateOwnNeverWritesThroughWhatStandsAtThePath) {
  namespace fs = std::filesystem;
  ScratchDir dir;
  write_bytes(dir / "text", "old text");
  struct Case {
    const char* path;
    void (*make)(const fs::path&);  // nullptr: nothing there
    int error;                      // 0: made
    bool in_place;                  // the file that stood there, emptied
  } cases[] = {
      {"new", nullptr, 0, false},
      {"own",
       [](const fs::path& p) {
         write_bytes(p, "an earlier run's");
         fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
       },
       0, true},
      {"to-text", [](const fs::path& p) { fs::create_symlink("text", p); }, 0, false},
      {"dangling", [](const fs::path& p) { fs::create_symlink("nowhere", p); }, 0, false},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, 0, false},
      {"second-name", [](const fs::path& p) { fs::create_hard_link(p.parent_path() / "text", p); }, 0, false},
      {"box", [](const fs::path& p) { fs::create_directory(p); }, EISDIR, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const fs::path path = dir / c.path;
    if (c.make) c.make(path);
    // Held, so that its inode number is not taken by the file made in its place.
    const int held = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat before {};
    if (held >= 0) ::fstat(held, &before);
    File f;
    errno = 0;
    const bool made = f.create_own(c.path, "w+b");
    EXPECT_EQ(made ? 0 : errno, c.error) << std::strerror(errno);
    if (held >= 0) ::close(held);
    if (!made) {
      EXPECT_TRUE(fs::is_directory(fs::symlink_status(path)));
      continue;
    }
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    EXPECT_EQ(after.st_size, 0);
    EXPECT_EQ(after.st_ino == before.st_ino, c.in_place);
    // What others could read before, the user's earlier file too, no longer.
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_TRUE(f.named_by(c.path));
    EXPECT_TRUE(f.write("new bytes"));
    EXPECT_TRUE(f.flush());
    EXPECT_EQ(read_bytes(path), "new bytes");
  }
  EXPECT_EQ(read_bytes(dir / "text"), "old text");
  EXPECT_EQ(fs::hard_link_count(dir / "text"), 1u);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "nowhere")));

  // The name leads to the file only until another takes it; a move takes the
  // file along and leaves a closed one.
  File f;
  ASSERT_TRUE(f.create_own("held", "wb"));
  File moved = std::move(f);
  EXPECT_TRUE(moved.named_by("held"));
  EXPECT_FALSE(f.named_by("held"));
  EXPECT_TRUE(f.close());
  fs::rename(dir / "held", dir / "elsewhere");
  write_bytes(dir / "held", "");
  EXPECT_FALSE(moved.named_by("held"));
  EXPECT_TRUE(moved.named_by("elsewhere"));
}

TEST(File, AFailedWriteIsReportedAndTruncateCutsBack) {
  ScratchDir dir;
  File full;
  ASSERT_TRUE(full.open("/dev/full", "r+"));
  full.write(std::string(200 * 1024, 'x'));  // more than the buffer holds
  EXPECT_FALSE(full.write("more"));
  EXPECT_FALSE(full.close());

  write_bytes(dir / "f.txt", "keep this\r\nand not this\r\n");
  File f;
  ASSERT_TRUE(f.open("f.txt", "r+"));
  EXPECT_TRUE(f.truncate(11));
  f.close();
  EXPECT_EQ(read_bytes(dir / "f.txt"), "keep this\r\n");
}

TEST(BinaryFile, WritingPiecesGoesOnWhereAShortWriteStopped) {
  ScratchDir dir;
  const std::string path = (dir / "pieces.bin").string();
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) texts.push_back(std::to_string(i) + std::string(static_cast<size_t>(i % 13), 'x') + "|");
  texts[5].clear();  // an empty piece among them
  std::vector<std::string_view> pieces(texts.begin(), texts.end());
  std::string want;
  for (const std::string& t : texts) want += t;

  for (size_t most : {1, 5, 64, 4096}) {
    SCOPED_TRACE(most);
    File f;
    ASSERT_TRUE(f.open(path, "w+b"));
    ASSERT_TRUE(f.write("head:"));
    pwritev_most = most;
    const bool written = f.write_pieces(pieces.data(), pieces.size());
    pwritev_most = 0;
    EXPECT_TRUE(written);
    EXPECT_TRUE(f.write(":tail"));
    EXPECT_TRUE(f.close());
    File back;
    ASSERT_TRUE(back.open(path, "rb"));
    std::string got(want.size() + 20, '\0');
    got.resize(back.read(got.data(), got.size()));
    EXPECT_EQ(got, "head:" + want + ":tail");
  }
}

// A file read through a descriptor it is open on: its own position from the
// first byte, whatever the descriptor's, and the descriptor left open.
TEST(File, OpenedOnADuplicateOfADescriptor) {
  ScratchDir dir;
  write_bytes(dir / "f.txt", "one\r\ntwo\r\n");
  int fd = ::open("f.txt", O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);
  File f;
  ASSERT_TRUE(f.open_duplicate(fd, "r"));
  char line[16];
  EXPECT_EQ(std::string(line, f.read_line(line, sizeof line)), "one\n");
  EXPECT_EQ(f.tell(), 5);
  f.close();
  File raw;
  ASSERT_TRUE(raw.open_duplicate(fd, "rb"));
  EXPECT_EQ(std::string(line, raw.read(line, sizeof line)), "one\r\ntwo\r\n");
  EXPECT_FALSE(raw.open_duplicate(fd, "r+"));
  EXPECT_FALSE(raw.open_duplicate(-1, "r"));
  EXPECT_EQ(::close(fd), 0);
}

}  // namespace
