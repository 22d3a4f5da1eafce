#include "logs/packed_log.h"

#include <archive.h>
#include <archive_entry.h>
#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
// The limit set in bytes rather than as a power of two needs libzstd's
// experimental calls, which a library linked in whole may use.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "logs/log_input.h"
#include "platform/console.h"

namespace {

constexpr size_t kPiece = kUnpackedPiece;

// zstd's window and, beside it, its buffers for a block in and out and its state,
// less than a MiB.
constexpr size_t kLongestZstdWindow = kUnpackMemory - (size_t{1} << 20);

// Unsigned int counts for the libraries that take them.
unsigned int some(size_t n) { return n > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(n); }

// An lzma file's header, as xz itself tells one from other bytes: a valid
// properties byte (lc + lp at most 4), a dictionary of 2^n or 2^n + 2^(n-1)
// bytes, and a length unknown or at most 256 GiB.
bool is_lzma_header(std::string_view first) {
  if (first.size() < 13) return false;
  auto byte = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(first[i])); };
  uint64_t properties = byte(0);
  if (properties > (4 * 5 + 4) * 9 + 8 || properties % 9 + properties / 9 % 5 > 4) return false;
  uint32_t dictionary = 0;
  for (size_t i = 0; i < 4; ++i) dictionary |= static_cast<uint32_t>(byte(1 + i) << (8 * i));
  if (dictionary == 0) return false;
  if (dictionary != UINT32_MAX) {
    uint32_t d = dictionary - 1;
    d |= d >> 2;
    d |= d >> 3;
    d |= d >> 4;
    d |= d >> 8;
    d |= d >> 16;
    if (d + 1 != dictionary) return false;
  }
  uint64_t length = 0;
  for (size_t i = 0; i < 8; ++i) length |= byte(5 + i) << (8 * i);
  return length == UINT64_MAX || length <= (uint64_t{1} << 38);
}

bool unpack_gzip(LogInput& in, UnpackedPieces& pieces) {
  z_stream zs{};
  // 15 + 16: a gzip member, its check sum and length tested at its end.
  if (inflateInit2(&zs, 15 + 16) != Z_OK) throw PackedLogBroken{};
  struct End {
    z_stream& zs;
    ~End() { inflateEnd(&zs); }
  } end{zs};
  for (;;) {
    if (in.left() == 0) in.fill(1);
    zs.next_in = const_cast<unsigned char*>(in.at());
    zs.avail_in = some(in.left());
    zs.next_out = pieces.room();
    zs.avail_out = kPiece;
    int result = inflate(&zs, Z_NO_FLUSH);
    in.take(in.left() - zs.avail_in);
    if (!pieces.filled(kPiece - zs.avail_out)) return true;
    if (result == Z_STREAM_END) {
      // Another member, or bytes after the last that gzip leaves alone too.
      if (!in.fill(2) || std::memcmp(in.at(), "\x1F\x8B", 2) != 0) return false;
      inflateReset(&zs);
      continue;
    }
    // No progress with nothing more to come: the stream was cut short.
    bool stuck = result == Z_BUF_ERROR && in.left() == 0 && in.ended();
    if ((result != Z_OK && result != Z_BUF_ERROR) || stuck) throw PackedLogBroken{};
  }
}

bool unpack_bzip2(LogInput& in, UnpackedPieces& pieces) {
  bz_stream bz{};
  if (BZ2_bzDecompressInit(&bz, 0, 0) != BZ_OK) throw PackedLogBroken{};
  struct End {
    bz_stream& bz;
    ~End() { BZ2_bzDecompressEnd(&bz); }
  } end{bz};
  for (;;) {
    if (in.left() == 0) in.fill(1);
    bz.next_in = reinterpret_cast<char*>(const_cast<unsigned char*>(in.at()));
    bz.avail_in = some(in.left());
    bz.next_out = reinterpret_cast<char*>(pieces.room());
    bz.avail_out = kPiece;
    int result = BZ2_bzDecompress(&bz);
    in.take(in.left() - bz.avail_in);
    if (!pieces.filled(kPiece - bz.avail_out)) return true;
    if (result == BZ_STREAM_END) {
      // Another stream, or bytes after the last that bzip2 leaves alone too.
      if (!in.fill(3) || std::memcmp(in.at(), "BZh", 3) != 0) return false;
      BZ2_bzDecompressEnd(&bz);
      bz = bz_stream{};
      if (BZ2_bzDecompressInit(&bz, 0, 0) != BZ_OK) throw PackedLogBroken{};
      continue;
    }
    bool stuck = in.left() == 0 && in.ended() && bz.avail_out != 0;
    if (result != BZ_OK || stuck) throw PackedLogBroken{};
  }
}

// xz streams one after another (and their padding), or one lzma stream with
// nothing after it, as xz reads them. liblzma weighs each header's dictionary
// against the limit before it takes any of it.
bool unpack_xz(LogInput& in, UnpackedPieces& pieces) {
  lzma_stream xz = LZMA_STREAM_INIT;
  if (lzma_auto_decoder(&xz, kUnpackMemory, LZMA_CONCATENATED) != LZMA_OK) throw PackedLogBroken{};
  struct End {
    lzma_stream& xz;
    ~End() { lzma_end(&xz); }
  } end{xz};
  for (;;) {
    if (in.left() == 0) in.fill(1);
    xz.next_in = in.at();
    xz.avail_in = in.left();
    xz.next_out = pieces.room();
    xz.avail_out = kPiece;
    lzma_ret result = lzma_code(&xz, in.left() == 0 && in.ended() ? LZMA_FINISH : LZMA_RUN);
    in.take(in.left() - xz.avail_in);
    if (!pieces.filled(kPiece - xz.avail_out)) return true;
    if (result == LZMA_STREAM_END) return false;
    if (result == LZMA_MEMLIMIT_ERROR) throw PackedLogTooBig{};
    if (result != LZMA_OK) throw PackedLogBroken{};
  }
}

// Frames one after another, skippable ones among them, as zstd reads them.
bool unpack_zstd(LogInput& in, UnpackedPieces& pieces) {
  std::unique_ptr<ZSTD_DStream, size_t (*)(ZSTD_DStream*)> zstd(ZSTD_createDStream(), ZSTD_freeDStream);
  if (!zstd) throw PackedLogBroken{};
  // Its window is taken whole as a frame begins: a longer one is refused first.
  if (ZSTD_isError(ZSTD_DCtx_setMaxWindowSize(zstd.get(), kLongestZstdWindow))) throw PackedLogBroken{};
  size_t result = 1;  // 0: a frame ends here, and all its output is out
  for (;;) {
    if (in.left() == 0) in.fill(1);
    bool last = in.left() == 0 && in.ended();
    if (last && result == 0) return false;
    ZSTD_inBuffer from{in.at(), in.left(), 0};
    ZSTD_outBuffer to{pieces.room(), kPiece, 0};
    result = ZSTD_decompressStream(zstd.get(), &to, &from);
    if (ZSTD_isError(result)) {
      if (ZSTD_getErrorCode(result) == ZSTD_error_frameParameter_windowTooLarge) throw PackedLogTooBig{};
      throw PackedLogBroken{};
    }
    in.take(from.pos);
    if (!pieces.filled(to.pos)) return true;
    // All the input in, and no more output from it: the frame was cut short.
    if (last && result != 0 && to.pos == 0) throw PackedLogBroken{};
  }
}

// compress has no decoder but libarchive's, which reads through this callback.
// A signal's end met while the input waits must not unwind through the library:
// it is kept, the library told of an error, and thrown again outside.
struct ArchiveReading {
  LogInput& in;
  std::optional<EndRequest> ended;
};

la_ssize_t read_for_archive(archive*, void* data, const void** buffer) {
  ArchiveReading& reading = *static_cast<ArchiveReading*>(data);
  try {
    if (reading.in.left() == 0) reading.in.fill(1);
  } catch (const EndRequest& end) {
    reading.ended = end;
    return -1;
  }
  *buffer = reading.in.at();
  size_t n = reading.in.left();
  reading.in.take(n);
  return static_cast<la_ssize_t>(n);
}

bool unpack_compress(LogInput& in, UnpackedPieces& pieces) {
  // The mark and its byte of flags, as compress packs an empty file, and at
  // most a byte more, less than a code: empty to uncompress, where libarchive
  // finds no first code to read.
  if (!in.fill(5) && (in.left() == 3 || in.left() == 4)) {
    unsigned flags = in.at()[2];
    unsigned bits = flags & 0x1F;
    if ((flags & 0x60) == 0 && bits >= 9 && bits <= 16) return false;
  }
  std::unique_ptr<archive, int (*)(archive*)> reader(archive_read_new(), archive_read_free);
  // ARCHIVE_WARN would mean an outside program does the work: never that.
  if (!reader || archive_read_support_filter_compress(reader.get()) != ARCHIVE_OK ||
      archive_read_support_format_raw(reader.get()) != ARCHIVE_OK) {
    throw PackedLogBroken{};
  }
  ArchiveReading reading{in, std::nullopt};
  auto check = [&](int result) {
    if (reading.ended) throw *reading.ended;
    if (result != ARCHIVE_OK) throw PackedLogBroken{};
  };
  check(archive_read_open(reader.get(), &reading, nullptr, read_for_archive, nullptr));
  // Whatever libarchive made of the mark, only its compress filter may read on.
  if (archive_filter_code(reader.get(), 0) != ARCHIVE_FILTER_COMPRESS) throw PackedLogBroken{};
  archive_entry* entry = nullptr;
  int header = archive_read_next_header(reader.get(), &entry);
  if (header == ARCHIVE_EOF) {
    check(ARCHIVE_OK);
    return false;
  }
  check(header);
  for (;;) {
    const void* bytes = nullptr;
    size_t n = 0;
    la_int64_t offset = 0;
    int result = archive_read_data_block(reader.get(), &bytes, &n, &offset);
    if (result == ARCHIVE_EOF) {
      check(ARCHIVE_OK);
      return false;
    }
    check(result);
    // libarchive keeps its own buffers: the bytes are copied into the pieces.
    for (size_t at = 0; at < n;) {
      size_t some = std::min(n - at, kPiece);
      std::memcpy(pieces.room(), static_cast<const unsigned char*>(bytes) + at, some);
      if (!pieces.filled(some)) return true;
      at += some;
    }
  }
}

}  // namespace

Packing packing_of(std::string_view first) {
  auto begins = [&](std::string_view mark) { return first.substr(0, mark.size()) == mark; };
  using namespace std::string_view_literals;
  if (begins("\x1F\x8B\x08"sv)) return Packing::gzip;
  if (begins("\x1F\x9D"sv)) return Packing::compress;
  // "BZh", the block size, and the mark of a first block or of an empty stream's end.
  if (first.size() >= 10 && begins("BZh"sv) && first[3] >= '1' && first[3] <= '9' &&
      (first.substr(4, 6) == "\x31\x41\x59\x26\x53\x59"sv || first.substr(4, 6) == "\x17\x72\x45\x38\x50\x90"sv)) {
    return Packing::bzip2;
  }
  if (begins("\xFD" "7zXZ\0"sv)) return Packing::xz;
  if (begins("\x28\xB5\x2F\xFD"sv)) return Packing::zstd;
  // A skippable frame, which zstd passes over.
  if (first.size() >= 4 && (static_cast<unsigned char>(first[0]) & 0xF0) == 0x50 && first.substr(1, 3) == "\x2A\x4D\x18"sv) {
    return Packing::zstd;
  }
  if (is_lzma_header(first)) return Packing::lzma;
  return Packing::none;
}

bool unpack(Packing packing, LogInput& in, UnpackedPieces& out) {
  switch (packing) {
    case Packing::gzip: return unpack_gzip(in, out);
    case Packing::bzip2: return unpack_bzip2(in, out);
    case Packing::xz:
    case Packing::lzma: return unpack_xz(in, out);
    case Packing::zstd: return unpack_zstd(in, out);
    case Packing::compress: return unpack_compress(in, out);
    case Packing::none: break;
  }
  throw PackedLogBroken{};
}
