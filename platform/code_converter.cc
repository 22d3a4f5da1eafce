/*
 * Both conversions drive one iconv descriptor whose shift state outlives a call, so each resets it
 * before returning; after a failed open both return 0.
 */
#include "platform/code_converter.h"

#include <iconv.h>

#include <cerrno>
#include <type_traits>

static_assert(std::is_same_v<iconv_t, void*>, "the header keeps the converter as a void*");

namespace {

constexpr size_t kFailed = static_cast<size_t>(-1);

}  // namespace

CodeConverter::CodeConverter(const char* to, const char* from)
    : cd_(iconv_open(to, from)), ok_(cd_ != reinterpret_cast<iconv_t>(-1)) {}

CodeConverter::~CodeConverter() {
  if (ok_) iconv_close(cd_);
}

size_t CodeConverter::convert(std::string_view in, std::string& out) {
  if (!ok_) return 0;
  char* from = const_cast<char*>(in.data());
  size_t left = in.size();
  char buffer[4096];
  for (;;) {
    char* to = buffer;
    size_t room = sizeof buffer;
    size_t done = iconv(cd_, &from, &left, &to, &room);
    out.append(buffer, static_cast<size_t>(to - buffer));
    // E2BIG only means the buffer filled: `from` and `left` have moved on, so the next round
    // resumes there.
    if (done != kFailed || errno != E2BIG) break;
  }
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  return in.size() - left;
}

size_t CodeConverter::convert_one(const char* in, size_t size, char* out, size_t room) {
  if (!ok_) return 0;
  char* from = const_cast<char*>(in);
  size_t from_left = size;
  char* to = out;
  size_t to_left = room;
  size_t done = iconv(cd_, &from, &from_left, &to, &to_left);
  // Writes the return to the initial state: in ISO-2022-JP, 3 bytes after the 5 for "あ", so a
  // `room` of 5 fails here.
  size_t reset = iconv(cd_, nullptr, nullptr, &to, &to_left);
  if (done == kFailed || reset == kFailed || from_left != 0) {
    // The failed call may have left the descriptor shifted.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return 0;
  }
  return room - to_left;
}
