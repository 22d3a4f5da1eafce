// StreamCopy takes the pieces of a log that is copied (a stream, or a packed
// file, as unpack gives them) into the log's copy: it tells the log's code on
// the way where it is not known, and, as soon as the copy can only be Shift-JIS,
// tells of its growth, so that a scan may follow it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "logs/copy_writer.h"
#include "logs/log_code.h"
#include "logs/packed_log.h"

class StreamCopy final : public UnpackedPieces {
 public:
  // Writes `fd` from its first byte. `code` is the log's where it is known.
  // `grew` is told of the Shift-JIS bytes at hand, on whichever thread wrote
  // them. A write that fails throws LogCopyFailed for `directory`.
  StreamCopy(int fd, std::optional<LogCode> code, std::string directory, std::function<void(int64_t)> grew);

  unsigned char* room() override { return writer_.room(); }
  // Takes the piece whole: a copy has no limit but its directory's room.
  bool filled(size_t n) override;

  // Waits for every write; the bytes written.
  int64_t finish() { return writer_.finish(); }
  bool failed() const { return writer_.failed(); }
  // The code the pieces told, for a log whose code was not known.
  LogCode code() const { return final_ ? LogCode::sjis : guess_.code(); }

 private:
  void published(int64_t written);

  const std::string directory_;
  const std::function<void(int64_t)> grew_;
  LogCodeGuess guess_;
  bool telling_;
  std::atomic<bool> final_;  // read by the writer's thread too
  // Last, so that its thread has ended before anything it calls goes.
  CopyWriter writer_;
};
