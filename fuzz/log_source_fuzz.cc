// The log's source against the plain Shift-JIS log: any text, made into a code
// (tests/log_codes), packed with one of the packings in one member or several
// (or not at all), handed over as a file or as a pipe. The phases must read
// exactly what the text's bytes told and converted whole, in one piece, give;
// the source must say whether it copied; and the scan of the source, made on
// three threads while it is copied, must give the records, byte for byte, that
// the scan of that Shift-JIS in a file of its own gives, at the offsets a plain
// reading finds.
//
// The input's first byte says how: bit 0 a pipe, bits 1 to 3 the packing (none,
// gzip, bzip2, xz, zstd, compress), bits 5 and 6 the code, bit 7 the code named
// rather than told (bit 4 is unused: the corpus's inputs keep their meaning).
// The second says how many members and where they fall, and the chunks' size.
// The rest is the text, as fuzz_log_text makes it.
#include <archive.h>
#include <archive_entry.h>
#include <bzlib.h>
#include <fcntl.h>
#include <lzma.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/reference_scan.h"
#include "index/article_record.h"
#include "logs/log_source.h"
#include "index/scan_log.h"
#include "logs/to_shift_jis.h"
#include "platform/file.h"
#include "tests/file_bytes.h"
#include "tests/gzip_bytes.h"
#include "tests/log_codes.h"
#include "tests/scanned_records.h"

namespace {

constexpr const char* kPacked = "packed.log";
constexpr const char* kPlain = "plain.log";

// The packings, each made by its own library, fast.
std::string one_member(Packing packing, std::string_view plain) {
  std::string out;
  switch (packing) {
    case Packing::gzip: return gzip_bytes(plain);
    case Packing::bzip2: {
      unsigned int size = static_cast<unsigned int>(plain.size() + plain.size() / 100 + 600);
      out.resize(size);
      FUZZ_CHECK(BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(plain.data()),
                                          static_cast<unsigned int>(plain.size()), 1, 0, 0) == BZ_OK,
                 "bzip2");
      out.resize(size);
      return out;
    }
    case Packing::xz: {
      out.resize(lzma_stream_buffer_bound(plain.size()));
      size_t size = 0;
      FUZZ_CHECK(lzma_easy_buffer_encode(0, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(plain.data()),
                                         plain.size(), reinterpret_cast<uint8_t*>(out.data()), &size,
                                         out.size()) == LZMA_OK,
                 "xz");
      out.resize(size);
      return out;
    }
    case Packing::zstd: {
      out.resize(ZSTD_compressBound(plain.size()));
      size_t size = ZSTD_compress(out.data(), out.size(), plain.data(), plain.size(), 1);
      FUZZ_CHECK(!ZSTD_isError(size), "zstd");
      out.resize(size);
      return out;
    }
    case Packing::compress: {
      // libarchive ends even an empty stream with a code, a NUL byte to
      // uncompress as to zeb; compress packs an empty file into its mark alone.
      if (plain.empty()) return "\x1F\x9D\x90";
      archive* writer = archive_write_new();
      archive_write_add_filter_compress(writer);
      archive_write_set_format_raw(writer);
      out.resize(plain.size() * 2 + 64);
      size_t size = 0;
      archive_write_open_memory(writer, out.data(), out.size(), &size);
      archive_entry* entry = archive_entry_new();
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_write_header(writer, entry);
      archive_write_data(writer, plain.data(), plain.size());
      archive_entry_free(entry);
      archive_write_close(writer);
      archive_write_free(writer);
      out.resize(size);
      return out;
    }
    case Packing::lzma:
    case Packing::none: break;
  }
  return std::string(plain);
}

// The bytes cut into `members` pieces, each packed on its own; compress makes
// one only.
std::string packed(const std::string& bytes, Packing packing, unsigned members, uint8_t places) {
  if (packing == Packing::none) return bytes;
  if (packing == Packing::compress) members = 1;
  std::vector<size_t> cuts = {0};
  for (unsigned k = 1; k < members; ++k) {
    size_t at = bytes.size() * ((k * 37 + places) % 101) / 101;
    cuts.push_back(std::max(at, cuts.back()));
  }
  cuts.push_back(bytes.size());
  std::string out;
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    out += one_member(packing, std::string_view(bytes).substr(cuts[k], cuts[k + 1] - cuts[k]));
  }
  return out;
}

// What the phases must read of `bytes`: told whole, converted whole.
std::string shift_jis_of(const std::string& bytes, std::optional<LogCode> named, LogCode& told) {
  if (named) {
    told = *named;
  } else {
    LogCodeGuess guess;
    guess.feed(bytes);
    told = guess.code();
  }
  if (told == LogCode::sjis) return bytes;
  std::string out;
  ToShiftJis converter(told);
  converter.convert(bytes, out);
  converter.finish(out);
  return out;
}

std::string read_all(const LogSource& source) {
  File file;
  FUZZ_CHECK(source.open(file), "the source cannot be opened");
  std::string bytes;
  char piece[65536];
  while (size_t got = file.read_raw_at(static_cast<int64_t>(bytes.size()), piece, sizeof piece)) bytes.append(piece, got);
  return bytes;
}

std::string scanned(LogSource& source, const ScanPlan& plan = {}) { return record_bytes(scan_log(source, plan)); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_enter_scratch_directory(argc, argv);
  fuzz_quiet_console();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static constexpr Packing kPackings[] = {Packing::none, Packing::gzip, Packing::bzip2, Packing::xz,
                                          Packing::zstd, Packing::compress, Packing::none, Packing::none};
  const bool pipe = data[0] & 1;
  const Packing packing = kPackings[(data[0] >> 1) & 7];
  const LogCode code = static_cast<LogCode>((data[0] >> 5) & 3);
  const std::optional<LogCode> named = data[0] & 0x80 ? std::optional<LogCode>(code) : std::nullopt;
  const uint8_t places = data[1];
  const unsigned members = 1 + places % 4;
  const std::string text = fuzz_log_text(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
  const std::string bytes = in_code(text, code);
  LogCode told = LogCode::sjis;
  const std::string shift_jis = shift_jis_of(bytes, named, told);
  // A text that begins as a packed log would is read as one, by design.
  if (packing_of(bytes) != Packing::none || packing_of(shift_jis) != Packing::none) return 0;
  const std::string log = packed(bytes, packing, members, places);

  // A pipe is written on a thread of its own, as it holds only so much.
  std::string path = kPacked;
  int ends[2] = {-1, -1};
  std::thread writer;
  if (pipe) {
    FUZZ_CHECK(pipe2(ends, O_CLOEXEC) == 0, "pipe");
    path = "/dev/fd/" + std::to_string(ends[0]);
    writer = std::thread([&] {
      for (size_t at = 0; at < log.size();) {
        ssize_t done = write(ends[1], log.data() + at, log.size() - at);
        if (done <= 0) break;
        at += static_cast<size_t>(done);
      }
      close(ends[1]);
    });
  } else {
    write_bytes(kPacked, log);
  }
  const bool copied = pipe || packing != Packing::none || told != LogCode::sjis;
  write_bytes(kPlain, shift_jis);
  std::vector<ReferenceArticle> want = reference_scan(kPlain);
  {
    // Scanned as it is copied, on three threads in chunks of the size the second
    // byte says; with no article the scanner ends the program, by design, so
    // such a log is only copied.
    LogSource source(path, named);
    std::string records;
    if (want.empty()) {
      source.complete();
    } else {
      records = scanned(source, ScanPlan{64 + 16 * static_cast<int64_t>(places), 3});
    }
    if (pipe) {
      // What the source left unread would keep the writer waiting on a full
      // pipe for ever; drained here rather than closed, as the writer would
      // then die of SIGPIPE.
      char rest[65536];
      while (::read(ends[0], rest, sizeof rest) > 0) {
      }
      writer.join();
      close(ends[0]);
    }
    FUZZ_CHECK(source.code() == told, "told " + std::to_string(static_cast<int>(source.code())) + ", not " +
                                          std::to_string(static_cast<int>(told)));
    FUZZ_CHECK(source.copied() == copied, copied ? "not copied" : "copied");
    FUZZ_CHECK(read_all(source) == shift_jis,
               std::to_string(read_all(source).size()) + " bytes read of " + std::to_string(shift_jis.size()));
    if (want.empty()) return 0;
    LogSource plain(kPlain, LogCode::sjis);
    FUZZ_CHECK(records == scanned(plain), "other records than the plain text's");
    FUZZ_CHECK(records.size() == want.size() * ArticleRecord::kSize, std::to_string(want.size()) + " articles");
    for (size_t i = 0; i < want.size(); ++i) {
      ArticleRecord got = decode_article(reinterpret_cast<const unsigned char*>(records.data()) + i * ArticleRecord::kSize);
      FUZZ_CHECK(got.offset == want[i].offset, "record " + std::to_string(i) + " at " + std::to_string(got.offset));
    }
  }
  return 0;
}
