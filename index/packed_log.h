// A log packed with gzip, bzip2, xz (or its older lzma form), zstd or compress,
// known by its first bytes, never by its name, and unpacked as a stream by the
// packing's own library: zlib, libbz2, liblzma, libzstd, and libarchive for
// compress, the one of them that reads it. Several members, streams or frames
// one after another are read as the packing's own tool reads them.
#pragma once

#include <cstddef>
#include <functional>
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

// Takes one piece of the unpacked log; false when no more is wanted.
using UnpackedPiece = std::function<bool(const unsigned char* bytes, size_t n)>;

// Unpacks `in` from its start (its mark at hand) to its end, handing each piece
// of output to `piece` as it comes, 256 KiB at most, until `piece` wants no
// more; gives whether it stopped so. Throws PackedLogBroken.
bool unpack(Packing packing, LogInput& in, const UnpackedPiece& piece);
