// CodeConverter is the C library's converter (iconv) from one character set to
// another, by the names iconv knows them by: opened once, closed when it goes.
// Every conversion stands alone: none leaves a shift state behind for the next.
#pragma once

#include <bit>
#include <cstddef>
#include <string>
#include <string_view>

// Code points as iconv names them in the machine's own order, so that a unit of
// four bytes is read as it lies.
inline constexpr const char* kCodeUnits = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";

class CodeConverter {
 public:
  CodeConverter(const char* to, const char* from);
  ~CodeConverter();
  CodeConverter(const CodeConverter&) = delete;
  CodeConverter& operator=(const CodeConverter&) = delete;

  // The library can convert between the two sets; nothing converts otherwise.
  bool ok() const { return ok_; }

  // Appends what `in` converts to, up to the first sequence that does not
  // convert or is cut off at the end; gives the bytes taken.
  size_t convert(std::string_view in, std::string& out);
  // One character, `size` bytes, into `out`, with whatever puts the shift state
  // back after it: the bytes written, 0 when it does not convert whole or
  // `room` is too small.
  size_t convert_one(const char* in, size_t size, char* out, size_t room);

 private:
  void* cd_;  // the library's iconv_t
  bool ok_;
};
