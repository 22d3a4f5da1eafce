#include "logs/packed_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "logs/log_input.h"
#include "tests/packed_bytes.h"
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
  }
  out.bytes = pieces.bytes;
  return out;
}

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

}  // namespace
