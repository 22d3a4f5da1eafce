// The log's source against the plain log: any text, packed with gzip in one
// member or several (or not at all), handed over as a file or as a pipe, maybe
// cut at a limit. The phases must read exactly the text (up to the limit), the
// source must say whether it copied and cut, and the scan of the source must
// give the records, byte for byte, that the scan of the plain text in a file of
// its own gives, at the offsets and counts a plain reading finds.
//
// The input's first byte says how: bit 0 a pipe, bit 1 gzip, bit 2 a limit,
// bits 4 to 7 the members less one; its second byte where the members and the
// limit fall. The rest is the text, as fuzz_log_text makes it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/reference_scan.h"
#include "index/article_record.h"
#include "index/log_source.h"
#include "index/scan_log.h"
#include "platform/file.h"
#include "tests/file_bytes.h"
#include "tests/gzip_bytes.h"
#include "tests/scanned_records.h"

namespace {

constexpr const char* kPacked = "packed.log";
constexpr const char* kPlain = "plain.log";

struct How {
  bool pipe = false;
  bool gzip = false;
  bool limited = false;
  unsigned members = 1;
  uint8_t places = 0;
};

// The text cut into `members` pieces, each packed on its own.
std::string packed(const std::string& text, const How& how) {
  if (!how.gzip) return text;
  std::vector<size_t> cuts = {0};
  for (unsigned k = 1; k < how.members; ++k) {
    size_t at = text.size() * ((k * 37 + how.places) % 101) / 101;
    cuts.push_back(std::max(at, cuts.back()));
  }
  cuts.push_back(text.size());
  std::string bytes;
  for (size_t k = 0; k + 1 < cuts.size(); ++k) bytes += gzip_bytes(std::string_view(text).substr(cuts[k], cuts[k + 1] - cuts[k]));
  return bytes;
}

std::string read_all(const LogSource& source) {
  File file;
  FUZZ_CHECK(source.open(file), "the source cannot be opened");
  std::string bytes;
  char piece[65536];
  while (size_t got = file.read_raw_at(static_cast<int64_t>(bytes.size()), piece, sizeof piece)) bytes.append(piece, got);
  return bytes;
}

std::string scanned(LogSource& source, const ScanPlan& plan = {}) {
  log_partly_indexed = false;
  return record_bytes(scan_log(source, plan));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_enter_scratch_directory(argc, argv);
  fuzz_quiet_console();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  How how;
  how.pipe = data[0] & 1;
  how.gzip = data[0] & 2;
  how.limited = data[0] & 4;
  how.members = 1 + (data[0] >> 4);
  how.places = data[1];
  const std::string text = fuzz_log_text(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
  const int64_t limit = how.limited ? static_cast<int64_t>(text.size() * how.places / 256) : kCopyLimit;
  const std::string bytes = packed(text, how);
  const std::string read = text.substr(0, static_cast<size_t>(std::min<int64_t>(limit, text.size())));

  // A pipe is written on a thread of its own, as it holds only so much.
  std::string path = kPacked;
  int ends[2] = {-1, -1};
  std::thread writer;
  if (how.pipe) {
    FUZZ_CHECK(pipe2(ends, O_CLOEXEC) == 0, "pipe");
    path = "/dev/fd/" + std::to_string(ends[0]);
    writer = std::thread([&] {
      for (size_t at = 0; at < bytes.size();) {
        ssize_t done = write(ends[1], bytes.data() + at, bytes.size() - at);
        if (done <= 0) break;
        at += static_cast<size_t>(done);
      }
      close(ends[1]);
    });
  } else {
    write_bytes(kPacked, bytes);
  }
  const bool copied = how.pipe || how.gzip;
  const std::string through = copied ? read : text;
  write_bytes(kPlain, through);
  std::vector<ReferenceArticle> want = reference_scan(kPlain);
  {
    // Scanned as it is copied, on three threads in chunks of the size the second
    // byte says; with no article the scanner ends the program, by design, so
    // such a log is only copied.
    LogSource source(path, limit);
    std::string records;
    bool partly = false;
    if (want.empty()) {
      source.complete();
    } else {
      records = scanned(source, ScanPlan{64 + 16 * static_cast<int64_t>(how.places), 3});
      partly = log_partly_indexed;
    }
    if (writer.joinable()) writer.join();
    if (how.pipe) close(ends[0]);
    FUZZ_CHECK(source.copied() == copied, copied ? "not copied" : "copied");
    FUZZ_CHECK(source.cut() == (copied && limit < static_cast<int64_t>(text.size())),
               "cut " + std::to_string(source.cut()) + " at " + std::to_string(limit) + " of " +
                   std::to_string(text.size()));
    FUZZ_CHECK(read_all(source) == through, std::to_string(read_all(source).size()) + " bytes read of " +
                                                std::to_string(through.size()));
    if (want.empty()) return 0;
    LogSource plain(kPlain);
    FUZZ_CHECK(records == scanned(plain), "other records than the plain text's");
    FUZZ_CHECK(partly == (log_partly_indexed || source.cut()), "partly indexed " + std::to_string(partly));
    FUZZ_CHECK(records.size() == want.size() * ArticleRecord::kSize, std::to_string(want.size()) + " articles");
    for (size_t i = 0; i < want.size(); ++i) {
      ArticleRecord got = decode_article(reinterpret_cast<const unsigned char*>(records.data()) + i * ArticleRecord::kSize);
      FUZZ_CHECK(got.offset == want[i].offset, "record " + std::to_string(i) + " at " + std::to_string(got.offset));
    }
  }
  return 0;
}
