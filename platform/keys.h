// The keys the console reads: a byte as the terminal sent it, 0 to 255, or a key
// that terminals send as an escape sequence only. Those are numbered above the
// bytes, so that no byte ever means one of them.
#pragma once

using Key = int;

inline constexpr Key kKeyPageUp = 0x100;
inline constexpr Key kKeyPageDown = 0x101;
inline constexpr Key kKeyHome = 0x102;
inline constexpr Key kKeyEnd = 0x103;
