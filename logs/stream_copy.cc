#include "logs/stream_copy.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "logs/log_source.h"
#include "platform/console.h"

StreamCopy::StreamCopy(int fd, std::optional<LogCode> code, int64_t limit, std::string directory,
                       std::function<void(int64_t)> grew)
    : limit_(limit), directory_(std::move(directory)), grew_(std::move(grew)), telling_(!code),
      final_(code == LogCode::sjis), writer_(fd, [this](int64_t written) { published(written); }) {}

void StreamCopy::published(int64_t written) {
  if (final_) grew_(std::min(written, limit_));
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
  int64_t limit = final_ ? limit_ : 2 * limit_;
  bool room = static_cast<int64_t>(n) <= limit - queued_;
  if (!room) n = static_cast<size_t>(std::max<int64_t>(limit - queued_, 0));
  writer_.put(n);
  queued_ += static_cast<int64_t>(n);
  // A piece of input may give a thousand times its size of output: a signal
  // is acted on after each piece of that.
  console_check_signals();
  return room;
}
