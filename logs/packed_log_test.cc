#include "logs/packed_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "logs/log_input.h"
#include "tests/packed_bytes.h"
#include "tests/sanitized.h"
#include "tests/scratch_dir.h"

namespace {

using namespace std::string_literals;

// A text of several pieces of output, so that the pieces and the reads cross
// each other everywhere.
std::string plain_text(size_t bytes = 1500000) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    text += "=== <" + std::to_string(i) + "> fj.test\r\nSubject: " + std::to_string(i * 7919 % 10007) + "\r\n---\r\n";
    text += std::string(static_cast<size_t>(i % 300), static_cast<char>('a' + i % 26)) + "\r\n";
  }
  return text;
}

// The bytes through a file read as the log source reads one.
struct Unpacked {
  bool broken = false;
  bool too_big = false;  // needs more memory than kUnpackMemory
  bool stopped = false;
  std::string bytes;
};

Unpacked unpacked(const std::string& packed, size_t wanted = std::string::npos) {
  write_bytes("packed", packed);
  LogInput in(::open("packed", O_RDONLY | O_CLOEXEC));
  in.fill(kPackingMarkBytes);
  Packing packing = packing_of(std::string_view(reinterpret_cast<const char*>(in.at()), in.left()));
  struct Pieces : UnpackedPieces {
    std::string room_ = std::string(kUnpackedPiece, '\0');
    std::string bytes;
    size_t wanted;
    unsigned char* room() override { return reinterpret_cast<unsigned char*>(room_.data()); }
    bool filled(size_t n) override {
      EXPECT_LE(n, kUnpackedPiece);
      bytes.append(room_, 0, n);
      return bytes.size() < wanted;
    }
  } pieces;
  pieces.wanted = wanted;
  Unpacked out;
  try {
    out.stopped = unpack(packing, in, pieces);
  } catch (const PackedLogBroken&) {
    out.broken = true;
  } catch (const PackedLogTooBig&) {
    out.too_big = true;
  }
  out.bytes = pieces.bytes;
  return out;
}

// A packing's tool with other options than packing_tools() gives it.
PackingTool tool_with(std::vector<std::string> command) { return {"", std::move(command)}; }

TEST(PackedLog, KnownByItsFirstBytes) {
  ScratchDir dir;
  const std::string text = plain_text(1000);
  const struct {
    const char* tool;
    Packing packing;
  } packed[] = {{"gzip", Packing::gzip}, {"bzip2", Packing::bzip2}, {"xz", Packing::xz},
                {"lzma", Packing::lzma}, {"zstd", Packing::zstd}, {"compress", Packing::compress}};
  for (const auto& p : packed) {
    for (const PackingTool& tool : packing_tools()) {
      if (std::string(tool.name) == p.tool) {
        EXPECT_EQ(packing_of(packed_bytes(tool, text)), p.packing) << p.tool;
      }
    }
  }
  // What begins no mark, or only part of one, is a plain log.
  const std::string plain[] = {
      text, "", std::string(100, '\0'), "\x1F\x8B", "\x1F\x8B\x07", "BZh9 is a line", "BZh91AY&SY"s.substr(0, 9),
      "\xFD" "7zXZ", "\x28\xB5\x2F", std::string(13, '\xFF'),
      // An lzma header but for a dictionary of 0, or of a size xz never writes.
      "\x5D\0\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, "\x5D\0\0\x81\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s,
      // lc + lp over 4.
      "\xE1\0\0\x80\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s};
  for (const std::string& bytes : plain) EXPECT_EQ(packing_of(bytes), Packing::none) << bytes;
  EXPECT_EQ(packing_of("\x5D\0\0\x80\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s), Packing::lzma);
  EXPECT_EQ(packing_of("\x5E\x2A\x4D\x18\x04\0\0\0abcd"s), Packing::zstd);  // a skippable frame first
}

TEST(PackedLog, EachPackingUnpacksAsItsToolReadsIt) {
  ScratchDir dir;
  const std::string text = plain_text();
  const std::string half = text.substr(0, text.size() / 3);
  for (const PackingTool& tool : packing_tools()) {
    SCOPED_TRACE(tool.name);
    const std::string whole = packed_bytes(tool, text);
    Unpacked got = unpacked(whole);
    EXPECT_FALSE(got.broken);
    EXPECT_FALSE(got.stopped);
    EXPECT_TRUE(got.bytes == text) << got.bytes.size() << " bytes";

    // The output stops where no more is wanted.
    got = unpacked(whole, 300000);
    EXPECT_TRUE(got.stopped);
    EXPECT_TRUE(got.bytes.size() >= 300000 && text.starts_with(got.bytes)) << got.bytes.size();

    // Several packed one after another (an empty one among them), where the tool
    // reads them so.
    const std::string members = packed_bytes(tool, half) + packed_bytes(tool, "") + packed_bytes(tool, text.substr(half.size()));
    got = unpacked(members);
    if (tool.members) {
      EXPECT_FALSE(got.broken);
      EXPECT_TRUE(got.bytes == text) << got.bytes.size() << " bytes";
    } else {
      EXPECT_TRUE(got.broken || got.bytes != text);
    }

    // A byte changed early on, and the stream cut short.
    std::string corrupt = whole;
    for (size_t i = 10; i < 14; ++i) corrupt[i] = '\xFF';
    EXPECT_TRUE(unpacked(corrupt).broken);
    if (tool.cut_short_shows) {
      EXPECT_TRUE(unpacked(whole.substr(0, whole.size() / 2)).broken);
      EXPECT_TRUE(unpacked(whole.substr(0, whole.size() - 1)).broken);
    }
  }
}

// What follows the last member: gzip and bzip2 leave it alone, xz takes the
// zeros that pad its streams, and anything else there is an error to xz, lzma
// and zstd alike.
TEST(PackedLog, BytesAfterTheLastMember) {
  ScratchDir dir;
  const std::string text = plain_text(20000);
  const struct {
    const char* tool;
    bool zeros;    // 512 zero bytes after it read as nothing more
    bool garbage;  // text after it likewise
  } cases[] = {{"gzip", true, true},  {"bzip2", true, true},  {"xz", true, false},
               {"lzma", false, false}, {"zstd", false, false}};
  for (const auto& c : cases) {
    for (const PackingTool& tool : packing_tools()) {
      if (std::string(tool.name) != c.tool) continue;
      SCOPED_TRACE(tool.name);
      const std::string whole = packed_bytes(tool, text);
      Unpacked got = unpacked(whole + std::string(512, '\0'));
      EXPECT_EQ(got.broken, !c.zeros);
      if (c.zeros) {
        EXPECT_EQ(got.bytes, text);
      }
      got = unpacked(whole + "trailing text\r\n");
      EXPECT_EQ(got.broken, !c.garbage);
      if (c.garbage) {
        EXPECT_EQ(got.bytes, text);
      }
    }
  }
}

// compress packs an empty file into its mark and its flags alone, which
// uncompress reads as empty, as it does when less than one code follows.
TEST(PackedLog, AnEmptyCompressStreamIsEmpty) {
  ScratchDir dir;
  const std::string empty = packed_bytes(tool_with({"compress", "-c", "-f"}), "");
  EXPECT_EQ(empty, "\x1F\x9D\x90");
  const struct {
    std::string packed;
    bool broken;
    std::string text;
  } cases[] = {
      {empty, false, ""},
      {"\x1F\x9D\x8C", false, ""},     // compress -b 12
      {"\x1F\x9D\x10", false, ""},     // without the code that clears the table
      {"\x1F\x9D\x90\x00"s, false, ""},  // a byte, less than a code
      {"\x1F\x9D\x90\x00\x00"s, false, "\0"s},
      {"\x1F\x9D", true, ""},      // no flags
      {"\x1F\x9D\x9F", true, ""},  // codes of 31 bits
      {"\x1F\x9D\xB0", true, ""},  // a flag compress never sets
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.packed));
    Unpacked got = unpacked(c.packed);
    EXPECT_EQ(got.broken, c.broken);
    EXPECT_FALSE(got.too_big);
    if (!c.broken) {
      EXPECT_FALSE(got.stopped);
      EXPECT_EQ(got.bytes, c.text);
    }
  }
}

// A header may claim any dictionary or window: what needs more memory than the
// limit is refused before any of it is taken, and what fits is read.
TEST(PackedLog, ADictionaryOrWindowBeyondTheMemoryLimitIsRefused) {
  ScratchDir dir;
  const std::string text = plain_text(200000);
  const PackingTool xz = tool_with({"xz", "-c"});
  const PackingTool lzma = tool_with({"xz", "--format=lzma", "-c"});
  const std::string packed_xz = packed_bytes(xz, text);
  const std::string packed_lzma = packed_bytes(lzma, text);
  const struct {
    const char* what;
    std::string packed;
    bool too_big;
  } cases[] = {
      {"lzma claiming 4 GiB", with_dictionary(packed_lzma, UINT32_MAX), true},
      {"lzma claiming 256 MiB", with_dictionary(packed_lzma, 256 << 20), true},
      {"lzma claiming 192 MiB", with_dictionary(packed_lzma, 192 << 20), false},
      {"xz claiming 4 GiB", with_dictionary(packed_xz, UINT32_MAX), true},
      {"xz claiming 256 MiB", with_dictionary(packed_xz, 256 << 20), true},
      {"xz claiming 192 MiB", with_dictionary(packed_xz, 192 << 20), false},
      {"xz, then xz claiming 4 GiB",
       packed_bytes(xz, text.substr(0, 1000)) + with_dictionary(packed_bytes(xz, text.substr(1000)), UINT32_MAX), true},
      {"xz -9", packed_bytes(tool_with({"xz", "-9", "-c"}), text), false},
      {"zstd -19", packed_bytes(tool_with({"zstd", "-q", "-19", "-c"}), text), false},
      {"zstd --long=27", packed_bytes(tool_with({"zstd", "-q", "--long=27", "-c"}), text), false},
      {"zstd --long=28", packed_bytes(tool_with({"zstd", "-q", "--long=28", "-c"}), text), true},
      {"zstd --long=31", packed_bytes(tool_with({"zstd", "-q", "--long=31", "-c"}), text), true},
      {"zstd -1, then zstd --long=31",
       packed_bytes(tool_with({"zstd", "-q", "-1", "-c"}), text.substr(0, 1000)) +
           packed_bytes(tool_with({"zstd", "-q", "--long=31", "-c"}), text.substr(1000)),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Unpacked got = unpacked(c.packed);
    EXPECT_FALSE(got.broken);
    EXPECT_EQ(got.too_big, c.too_big);
    if (!c.too_big) {
      EXPECT_TRUE(got.bytes == text) << got.bytes.size() << " bytes";
    }
  }
}

// A bomb: hundreds of MiB of zeros in a few KiB, and the decoder's memory as it
// unpacks them all, where its dictionary or window is the largest the limit
// lets it take, or more.
struct Bomb {
  const char* name;  // the test's
  std::vector<std::string> command;
  uint32_t dictionary = 0;  // claimed in the header instead of its own, where not 0
  bool too_big = false;
  size_t zeros = size_t{320} << 20;  // more than the limit, so that memory that grows with them shows
};

void PrintTo(const Bomb& bomb, std::ostream* out) { *out << bomb.name; }

const Bomb kBombs[] = {
    {"Gzip", {"gzip", "-c", "-n"}},
    {"Bzip2", {"bzip2", "-c"}},
    {"Compress", {"compress", "-c", "-f"}},
    {"Xz192MiB", {"xz", "-0", "-c"}, 192 << 20},
    {"Xz4GiB", {"xz", "-0", "-c"}, UINT32_MAX, true},
    {"Lzma192MiB", {"xz", "-0", "--format=lzma", "-c"}, 192 << 20},
    {"Lzma4GiB", {"xz", "-0", "--format=lzma", "-c"}, UINT32_MAX, true},
    {"ZstdLong27", {"zstd", "-q", "-1", "--long=27", "-c"}},
    // One frame of a size told, whose window is the frame: 250 MiB.
    {"ZstdWindowOf250MiB", {"zstd", "-q", "-1", "--long=28", "--stream-size=262144000", "-c"}, 0, false,
     size_t{250} << 20},
    {"ZstdLong31", {"zstd", "-q", "-1", "--long=31", "-c"}, 0, true},
};

class PackedLogBombs : public testing::TestWithParam<Bomb> {};

// AddressSanitizer keeps a byte of its own for every 8 the program touches, and
// its allocator some more.
constexpr uint64_t kMeasuredLimit = kSanitized ? kUnpackMemory / 4 * 5 : kUnpackMemory;

// What a child that unpacked the bomb tells of it.
struct BombReport {
  bool broken;
  bool too_big;
  uint64_t bytes;
  long grown_kb;  // its peak resident memory over what it was before it began
};

long peak_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Unpacked in a child of its own, so that its peak is the decoder's alone.
BombReport unpacked_in_a_child(const std::string& path) {
  int report[2];
  if (pipe(report) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    struct Counted : UnpackedPieces {
      std::vector<unsigned char> room_ = std::vector<unsigned char>(kUnpackedPiece, 1);
      uint64_t bytes = 0;
      unsigned char* room() override { return room_.data(); }
      bool filled(size_t n) override {
        bytes += n;
        return true;
      }
    } pieces;
    LogInput in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    in.fill(kPackingMarkBytes);
    Packing packing = packing_of(std::string_view(reinterpret_cast<const char*>(in.at()), in.left()));
    BombReport out{false, false, 0, 0};
    const long before = peak_kb();
    try {
      unpack(packing, in, pieces);
    } catch (const PackedLogBroken&) {
      out.broken = true;
    } catch (const PackedLogTooBig&) {
      out.too_big = true;
    }
    out.grown_kb = peak_kb() - before;
    out.bytes = pieces.bytes;
    ssize_t written = write(report[1], &out, sizeof out);
    _exit(written == sizeof out ? 0 : 1);
  }
  close(report[1]);
  BombReport got{true, false, 0, 0};
  ssize_t n = read(report[0], &got, sizeof got);
  close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(n, static_cast<ssize_t>(sizeof got));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return got;
}

TEST_P(PackedLogBombs, TakeNoMoreMemoryThanTheLimit) {
  const Bomb& bomb = GetParam();
  ScratchDir dir;
  std::string packed = packed_zeros(PackingTool{bomb.name, bomb.command}, bomb.zeros);
  if (bomb.dictionary) packed = with_dictionary(packed, bomb.dictionary);
  write_bytes("bomb", packed);
  const BombReport got = unpacked_in_a_child("bomb");
  EXPECT_FALSE(got.broken);
  EXPECT_EQ(got.too_big, bomb.too_big);
  EXPECT_EQ(got.bytes, bomb.too_big ? 0 : bomb.zeros);
  EXPECT_LE(static_cast<uint64_t>(got.grown_kb) << 10, kMeasuredLimit) << got.grown_kb << " KiB more";
}

INSTANTIATE_TEST_SUITE_P(EachPacking, PackedLogBombs, testing::ValuesIn(kBombs),
                         [](const testing::TestParamInfo<Bomb>& info) { return info.param.name; });

}  // namespace
