#include "logs/log_source.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "logs/log_conversion.h"
#include "logs/log_input.h"
#include "logs/stream_copy.h"
#include "platform/console.h"
#include "platform/descriptor.h"
#include "platform/descriptor_io.h"
#include "platform/fatal.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/private_file.h"

namespace {

// "ログの一時コピーを"
constexpr std::string_view kLogCopy = "\x83\x8D\x83O\x82\xCC\x88\xEA\x8E\x9E\x83R\x83s\x81[\x82\xF0";
// " に書き込めません。空き容量を確かめてください。\n"
constexpr std::string_view kCannotWriteIn =
    " \x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x81" "B\x8B\xF3\x82\xAB\x97" "e\x97\xCA\x82"
    "\xF0\x8Am\x82\xA9\x82\xDF\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\n";

// The descriptor a name such as "/dev/stdin" or "/dev/fd/3" stands for, or -1.
int named_descriptor(std::string_view path) {
  if (path == "/dev/stdin") return 0;
  for (std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(folder)) continue;
    std::string_view digits = path.substr(folder.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
      return -1;
    }
    return std::stoi(std::string(digits));
  }
  return -1;
}

// Opened without waiting for a FIFO's writer: its reads wait in the console's
// way, where a signal is acted on.
int open_log(const std::string& path) {
  int named = named_descriptor(path);
  if (named >= 0) return descriptor_duplicate(named);
  return descriptor_open_without_waiting(path);
}

// What the copy is named in a directory that holds no unnamed file.
constexpr std::string_view kCopyStem = "zeb-log";

// The code of a regular file: its first lines told here, which settles a
// Shift-JIS log at once, and the rest, where they do not, on every core. None
// when the file cannot be read.
std::optional<LogCode> code_of_file(int fd, int64_t size) {
  constexpr size_t kFirst = 64 << 10;
  char first[kFirst];
  int64_t got = descriptor_read_at(fd, 0, first, sizeof first);
  std::string_view lines(first, got > 0 ? static_cast<size_t>(got) : 0);
  // The parts told apart must meet right after a line feed.
  lines = lines.substr(0, lines.rfind('\n') + 1);
  LogCodeGuess guess;
  guess.feed(lines);
  return tell_log_code(fd, static_cast<int64_t>(lines.size()), size, guess);
}

}  // namespace

void end_with_full_directory(std::string_view what, std::string_view directory) {
  console_write(what);
  console_write(" ");
  console_write_text(directory);
  fatal_end(kCannotWriteIn);
}

void LogCopyFailed::end() const {
  if (too_big) fatal_end(kPackedLogTooBig);
  if (directory.empty()) fatal_end(kPackedLogBroken);
  end_with_full_directory(kLogCopy, directory);
}

LogSource::LogSource(const std::string& path, std::optional<LogCode> code) : code_(code) {
  auto in = std::make_unique<LogInput>(open_log(path));
  if (in->fd() < 0) fatal_end(kLogNotFound);
  const DescriptorFacts facts = descriptor_facts(in->fd());
  if (!facts.known || facts.directory || descriptor_is_terminal(in->fd())) fatal_end(kLogNotFound);
  if (facts.regular) {
    char mark[kPackingMarkBytes];
    int64_t got = descriptor_read_at(in->fd(), 0, mark, sizeof mark);
    packing_ = packing_of(std::string_view(mark, got > 0 ? static_cast<size_t>(got) : 0));
    if (packing_ == Packing::none) {
      if (!code_) code_ = code_of_file(in->fd(), facts.size);
      if (!code_) fatal_end(kLogNotFound);
      if (code_ == LogCode::sjis) {
        if (named_descriptor(path) >= 0) fd_ = in->release();
        else path_ = path;
        at_hand_ = size();
        return;
      }
      convert_from_ = in->release();
      convert_size_ = facts.size;
      work_ = Work::convert;
      begin_copy();
      return;
    }
    // Read from its start, whatever a descriptor it was named by had read of it.
    descriptor_rewind(in->fd());
  } else {
    in->fill(kPackingMarkBytes);
    packing_ = packing_of(std::string_view(reinterpret_cast<const char*>(in->at()), in->left()));
  }
  input_ = std::move(in);
  work_ = Work::copy;
  begin_copy();
}

LogSource::~LogSource() {
  if (fd_ >= 0) descriptor_close(fd_);
  if (convert_from_ >= 0) descriptor_close(convert_from_);
}

// Before any scan follows the copy, so the state the scan's threads read is set
// here once, and a copy that cannot even be begun ends the program at once.
void LogSource::begin_copy() {
  copy_directory_ = private_file_directory();
  fd_ = open_private_file(copy_directory_, kCopyStem);
  if (fd_ < 0) LogCopyFailed{copy_directory_}.end();
  copied_ = true;
  whole_ = false;
}

void LogSource::complete() {
  if (work_ == Work::none) return;
  Work work = work_;
  work_ = Work::none;
  // A file-size limit met while copying must fail the write, not kill the program.
  FileLimitScope limit_fails_writes;
  try {
    if (work == Work::copy) {
      copy();
    } else {
      convert(convert_from_, convert_size_);
      descriptor_close(convert_from_);
      convert_from_ = -1;
    }
  } catch (const PackedLogBroken&) {
    input_.reset();
    publish(0, true);
    throw LogCopyFailed{};
  } catch (const PackedLogTooBig&) {
    input_.reset();
    publish(0, true);
    throw LogCopyFailed{"", true};
  } catch (...) {
    input_.reset();
    publish(0, true);
    throw;
  }
}

// The stream as it comes, its code told on the way where it is not known: as
// soon as it can only be Shift-JIS, the copy is the log the phases read, and
// grows for them.
void LogSource::copy() {
  StreamCopy pieces(fd_, code_, copy_directory_, [this](int64_t bytes) { publish(bytes, false); });
  if (packing_ == Packing::none) {
    for (;;) {
      if (input_->left() == 0 && !input_->fill(1)) break;
      size_t n = std::min(input_->left(), kUnpackedPiece);
      std::memcpy(pieces.room(), input_->at(), n);
      input_->take(n);
      pieces.filled(n);
    }
  } else {
    unpack(packing_, *input_, pieces);
  }
  input_.reset();
  int64_t written = pieces.finish();
  if (pieces.failed()) throw LogCopyFailed{copy_directory_};
  if (!code_) code_ = pieces.code();
  if (code_ == LogCode::sjis) {
    publish(written, true);
    return;
  }
  // The copy holds another code: it is converted into the copy the phases read.
  int raw = fd_;
  fd_ = -1;
  struct Closing {
    int fd;
    ~Closing() { descriptor_close(fd); }
  } closing{raw};
  // The scan's threads may be waiting by now: a failure goes up to its handler,
  // which stops them and removes the index file.
  fd_ = open_private_file(copy_directory_, kCopyStem);
  if (fd_ < 0) throw LogCopyFailed{copy_directory_};
  convert(raw, written);
}

void LogSource::convert(int from, int64_t size) {
  Conversion conversion = convert_log(from, size, *code_, fd_);
  if (conversion.failed) throw LogCopyFailed{copy_directory_};
  publish(conversion.written, true);
}

void LogSource::publish(int64_t bytes, bool whole) {
  std::lock_guard<std::mutex> lock(growth_mutex_);
  // The copy's thread and the writer's may tell of the same bytes in turn.
  at_hand_ = whole ? bytes : std::max(at_hand_, bytes);
  whole_ = whole;
  for (Waiter* waiter : waiters_) {
    if (whole || bytes >= waiter->want) waiter->woken.notify_one();
  }
}

int64_t LogSource::wait_for_bytes(int64_t want, const std::atomic<bool>& cancel) const {
  std::unique_lock<std::mutex> lock(growth_mutex_);
  Waiter me{want, {}};
  waiters_.push_back(&me);
  while (at_hand_ < want && !whole_ && !cancel.load(std::memory_order_relaxed)) me.woken.wait(lock);
  waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &me));
  return at_hand_;
}

void LogSource::wake() const {
  std::lock_guard<std::mutex> lock(growth_mutex_);
  for (Waiter* waiter : waiters_) waiter->woken.notify_one();
}

bool LogSource::whole() const {
  std::lock_guard<std::mutex> lock(growth_mutex_);
  return whole_;
}

bool LogSource::open(File& file) const { return fd_ >= 0 ? file.open_duplicate(fd_, "r") : file.open(path_, "r"); }

int64_t LogSource::size() const { return fd_ >= 0 ? descriptor_facts(fd_).size : path_size(path_); }
