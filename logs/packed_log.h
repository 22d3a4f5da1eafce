// A log packed with gzip, bzip2, xz (or its older lzma form), zstd or compress,
// known by its first bytes, never by its name, and unpacked as a stream by the
// packing's own library: zlib, libbz2, liblzma, libzstd, and libarchive for
// compress, the one of them that reads it. Several members, streams or frames
// one after another are read as the packing's own tool reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class LogInput;

enum class Packing { none, gzip, bzip2, xz, lzma, zstd, compress };

// The bytes a packing's mark takes at most: the first bytes of a log to look at.
inline constexpr size_t kPackingMarkBytes = 13;

// The packing whose mark `first` begins with; none when `first` begins no mark
// (or is shorter than the mark it would begin).
Packing packing_of(std::string_view first);

// "圧縮されたログが壊れているか、途中で切れています。\n"
inline constexpr std::string_view kPackedLogBroken =
    "\x88\xB3\x8Fk\x82\xB3\x82\xEA\x82\xBD\x83\x8D\x83O\x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xA9"
    "\x81" "A\x93r\x92\x86\x82\xC5\x90\xD8\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B\n";

// A packed log that is corrupt or cut short, thrown by unpack.
struct PackedLogBroken {};

// The memory a packing's decoder may take, whatever the log's header claims: a
// dictionary or a window of gigabytes would take the machine's memory with it.
// xz -9 needs 65 MiB, zstd -19 8 MiB and `zstd --long=27` 129 MiB; gzip, bzip2
// and compress need less than 4 MiB whatever they hold.
inline constexpr uint64_t kUnpackMemory = uint64_t{256} << 20;

// A packed log whose decoder would need more memory than kUnpackMemory (an xz or
// lzma dictionary, a zstd window), thrown by unpack before it takes it.
struct PackedLogTooBig {};

// "圧縮されたログの展開には、zebの上限256MiBを超えるメモリが要ります。\n"
inline constexpr std::string_view kPackedLogTooBig =
    "\x88\xB3\x8Fk\x82\xB3\x82\xEA\x82\xBD\x83\x8D\x83O\x82\xCC\x93W\x8AJ\x82\xC9\x82\xCD\x81"
    "Azeb\x82\xCC\x8F\xE3\x8C\xC0" "256MiB\x82\xF0\x92\xB4\x82\xA6\x82\xE9\x83\x81\x83\x82\x83\x8A\x82\xAA"
    "\x97v\x82\xE8\x82\xDC\x82\xB7\x81" "B\n";
static_assert(kUnpackMemory == uint64_t{256} << 20, "the message names the limit");

// Where the unpacked log goes, a piece at a time: unpack fills the room it is
// given, kUnpackedPiece bytes, and hands the bytes it put there over, so that
// the pieces need not be copied again on their way.
inline constexpr size_t kUnpackedPiece = size_t{256} << 10;
class UnpackedPieces {
 public:
  virtual unsigned char* room() = 0;
  // The room's first `n` bytes are the next piece; false when no more is wanted.
  virtual bool filled(size_t n) = 0;

 protected:
  ~UnpackedPieces() = default;
};

// Unpacks `in` from its start (its mark at hand) to its end, piece by piece,
// until `out` wants no more; gives whether it stopped so. Throws PackedLogBroken,
// or PackedLogTooBig.
bool unpack(Packing packing, LogInput& in, UnpackedPieces& out);
