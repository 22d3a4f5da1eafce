// A log file's code told, and a log in EUC-JP, ISO-2022-JP or UTF-8 converted
// into a Shift-JIS copy, both on every core this process may use: the file is
// cut into chunks that end after a line feed, where no character or escape
// sequence of any of the codes is cut, each chunk told or converted apart and
// the results taken in in order. The thread that calls checks the signals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "logs/log_code.h"

// The code of the first `size` bytes of `fd` (read by offset) as a whole log's:
// `first` is the guess of the bytes before `from`, which the caller fed itself.
// None when the bytes cannot be read. Throws EndRequest on a terminating signal.
std::optional<LogCode> tell_log_code(int fd, int64_t from, int64_t size, LogCodeGuess first);

struct Conversion {
  int64_t written = 0;
  bool failed = false;  // the log could not be read, or the copy written (a full disk, a file-size limit)
};

// Writes the Shift-JIS of the first `size` bytes of `from` (read by offset),
// which are in `code`, into `to` from its start. Throws
// EndRequest on a terminating signal.
Conversion convert_log(int from, int64_t size, LogCode code, int to);
