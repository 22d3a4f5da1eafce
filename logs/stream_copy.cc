#include "logs/stream_copy.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "logs/log_source.h"
#include "platform/console.h"

StreamCopy::StreamCopy(int fd, std::optional<LogCode> code, std::string directory, std::function<void(int64_t)> grew)
    : directory_(std::move(directory)), grew_(std::move(grew)), telling_(!code),
      final_(code == LogCode::sjis), writer_(fd, [this](int64_t written) { published(written); }) {}

void StreamCopy::published(int64_t written) {
  if (final_) grew_(written);
}

bool StreamCopy::filled(size_t n) {
  if (writer_.failed()) throw LogCopyFailed{directory_};
  if (telling_) {
    guess_.feed(std::string_view(reinterpret_cast<const char*>(writer_.room()), n));
    if (guess_.settled()) {
      telling_ = false;
      final_ = true;
      published(writer_.written());
    }
  }
  writer_.put(n);
  // A piece of input may give a thousand times its size of output: a signal
  // is acted on after each piece of that.
  console_check_signals();
  return true;
}
