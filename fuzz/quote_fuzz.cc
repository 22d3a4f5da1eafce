// The quote writer against the scanner's count. The log is an article opened by
// a fixed separator and "---" line, then the input (which may hold more
// articles); an input that starts with "\xFF" and a byte N ends with 32,700 + N
// empty lines more, so that the count reaches the most a record holds, 32,767.
// For every article the scanner records, write_quote (with an empty quote text)
// must write a start of the article's body as a plain reading finds it, and
// exactly as many counted screen lines as the record's `lines` leaves for the
// body once the separator, the header lines and "---" are taken off; none when
// the header block never ended. A count at the most is read on: the whole body,
// up to a piece that begins with "=== ".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/reference_scan.h"
#include "index/article_record.h"
#include "logs/log_source.h"
#include "index/scan_log.h"
#include "platform/file.h"
#include "replies/quote.h"
#include "settings/settings.h"
#include "tests/file_bytes.h"
#include "tests/scanned_records.h"
#include "tests/shown_bytes.h"
#include "text/screen_line_reader.h"

namespace {

constexpr const char* kLog = "log.txt";
constexpr const char* kReply = "reply.txt";

std::string log_from(std::string_view input) {
  std::string log = "=== <1> fuzz.quote\n---\n";
  size_t empty_lines = 0;
  if (input.size() >= 2 && input[0] == '\xFF') {
    empty_lines = 32700 + static_cast<unsigned char>(input[1]);
    input.remove_prefix(2);
  }
  log += input;
  log.append(empty_lines, '\n');
  return log;
}

std::string without_cr(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    if (c != '\r') text += c;
  }
  return text;
}

int counted_pieces(const std::string& path) {
  File file;
  FUZZ_CHECK(file.open(path, "r"), path);
  ScreenLineReader reader;
  begin(reader);
  Piece piece;
  int count = 0;
  while (read_screen_line(reader, file, piece)) count += piece.counts ? 1 : 0;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_enter_scratch_directory(argc, argv);
  fuzz_quiet_console();
  settings = Settings{};  // an empty quote text: the reply is the body's own bytes
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string log = log_from(std::string_view(reinterpret_cast<const char*>(data), size));
  write_bytes(kLog, log);
  std::vector<ReferenceArticle> plain = reference_scan(kLog);
  // The log opens with an article, so there is one to record.
  std::string index = record_bytes(scan_log(LogSource(kLog, LogCode::sjis)));
  FUZZ_CHECK(index.size() == plain.size() * ArticleRecord::kSize,
             std::to_string(index.size() / ArticleRecord::kSize) + " records, " + std::to_string(plain.size()) +
                 " articles read plainly");

  for (size_t i = 0; i < plain.size(); ++i) {
    ArticleRecord article =
        decode_article(reinterpret_cast<const unsigned char*>(index.data() + i * ArticleRecord::kSize));
    const ReferenceArticle& a = plain[i];
    std::string where = "article " + std::to_string(i) + " (lines " + std::to_string(article.lines) +
                        ", before the body " + std::to_string(a.before_body) + ")";
    FUZZ_CHECK(article.offset == a.offset, where + ": offset");
    {
      File from, reply;
      FUZZ_CHECK(from.open(kLog, "r") && reply.open(kReply, "w"), "open");
      from.seek(article.offset);
      write_quote(from, reply, article.lines, article.lines_at_most);
      FUZZ_CHECK(reply.close(), "reply written");
    }
    std::string quoted = without_cr(read_bytes(kReply));
    std::string body = without_cr(std::string_view(log).substr(a.body_begin, a.body_end - a.body_begin));
    FUZZ_CHECK(std::string_view(body).starts_with(quoted),
               where + ": quoted " + shown_bytes(quoted) + "\n  of the body " + shown_bytes(body));
    int want = a.complete && article.lines > a.before_body ? static_cast<int>(article.lines) - a.before_body : 0;
    int got = counted_pieces(kReply);
    if (article.lines_at_most && a.complete) {
      const std::string_view rest = std::string_view(body).substr(quoted.size());
      FUZZ_CHECK(got >= want && (rest.empty() || rest.starts_with("=== ")),
                 where + ": read on to " + std::to_string(got) + " screen lines, before " + shown_bytes(rest));
    } else {
      FUZZ_CHECK(got == want, where + ": " + std::to_string(got) + " screen lines quoted, " + std::to_string(want) +
                                  " counted");
    }
  }
  return 0;
}
