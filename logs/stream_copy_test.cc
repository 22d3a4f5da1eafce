/*
 * Drives a StreamCopy over a real file with small pieces and checks what reaches the file, what
 * growth is told and which code is guessed. Each test opens the descriptor itself, hands the
 * pieces over, then calls finish before it looks at the results, since writes may still be under
 * way until then. The second test makes every write fail and follows the error to the next piece.
 */
#include "logs/stream_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "logs/log_source.h"
#include "tests/file_bytes.h"
#include "tests/scratch_dir.h"

namespace {

// The pieces handed over as unpack hands them: put in the room, then filled.
std::vector<bool> hand_over(StreamCopy& copy, const std::vector<std::string>& pieces) {
  std::vector<bool> taken;
  for (const std::string& piece : pieces) {
    // A piece must fit in the room, as nothing here splits it.
    std::memcpy(copy.room(), piece.data(), piece.size());
    taken.push_back(copy.filled(piece.size()));
  }
  return taken;
}

// Every piece is taken; growth is told once the copy can only be Shift-JIS.
TEST(StreamCopy, TellsTheCodeAndTellsOfGrowth) {
  struct Case {
    const char* what;
    std::optional<LogCode> code;
    std::vector<std::string> pieces;
    std::vector<bool> taken;
    std::string copied;
    int64_t grown;  // the most told of, -1 for nothing
    LogCode told;   // where none was named
  } cases[] = {
      {"Shift-JIS named", LogCode::sjis, {"abc", "def"}, {true, true}, "abcdef", 6, LogCode::sjis},
      {"ASCII alone is never settled", std::nullopt, {"abc", "def"}, {true, true}, "abcdef", -1, LogCode::sjis},
      {"a kana settles it", std::nullopt, {"abc", "\xB1" "ef"}, {true, true}, "abc\xB1" "ef", 6, LogCode::sjis},
      {"EUC-JP", std::nullopt, {"\xA4\xA2", "\xA4\xA4"}, {true, true}, "\xA4\xA2\xA4\xA4", -1, LogCode::euc},
      {"another code named", LogCode::utf8, {"abc", "de"}, {true, true}, "abcde", -1, LogCode::sjis},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    int fd = open("copy", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    std::atomic<int64_t> grown{-1};
    // May run on the writer's thread, hence the atomic; the largest count is kept. For the kana
    // case nothing is told at "abc", and the count ends at 3 + 3 = 6.
    StreamCopy copy(fd, c.code, "dir", [&](int64_t bytes) {
      if (bytes > grown.load()) grown = bytes;
    });
    EXPECT_EQ(hand_over(copy, c.pieces), c.taken);
    EXPECT_EQ(copy.finish(), static_cast<int64_t>(c.copied.size()));
    EXPECT_FALSE(copy.failed());
    EXPECT_EQ(grown.load(), c.grown);
    if (!c.code) {
      EXPECT_EQ(copy.code(), c.told);
    }
    close(fd);
    EXPECT_EQ(read_bytes("copy"), c.copied);
  }
}

TEST(StreamCopy, AWriteThatFailsEndsTheCopyForItsDirectory) {
  ScratchDir dir;
  write_bytes("copy", "");
  int fd = open("copy", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  StreamCopy copy(fd, LogCode::sjis, "the directory", [](int64_t) {});
  // The first piece is taken even here, because filled looks for a failure before it puts the
  // piece.
  EXPECT_EQ(hand_over(copy, {"abc"}), std::vector<bool>{true});
  // Waiting here makes the failure certain to be known before the next piece is handed over.
  EXPECT_EQ(copy.finish(), 0);
  EXPECT_TRUE(copy.failed());
  try {
    hand_over(copy, {"def"});
    ADD_FAILURE() << "the next piece was taken";
  } catch (const LogCopyFailed& failed) {
    EXPECT_EQ(failed.directory, "the directory");
  }
  close(fd);
}

}  // namespace
