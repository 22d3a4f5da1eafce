// Any bytes as a log, through the scanner and the grouping pass. The records must
// be what a plain reading of the log gives (reference_scan), every text field
// NUL-terminated within its field, every offset inside the log, every count at
// least 1; the regrouped index must hold the same records, each group's run
// together and in log order, where the group list says. The log cut into small
// chunks and scanned on several threads must give the same records byte for byte.
//
// An input that starts with "\xFF\xFF" and a byte N is N KiB of plain lines
// before the rest of the input: large logs, whose lines cross the places where
// the scanner's view of its buffer and the buffer itself move on.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/reference_scan.h"
#include "index/article_record.h"
#include "index/group_articles.h"
#include "index/group_record.h"
#include "logs/log_source.h"
#include "index/scan_log.h"
#include "tests/file_bytes.h"
#include "tests/scanned_records.h"
#include "tests/shown_bytes.h"

namespace {

constexpr const char* kLog = "log.txt";
constexpr size_t kRecord = ArticleRecord::kSize;

bool nul_terminated(const unsigned char* field, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (field[i] == 0) return true;
  }
  return false;
}

std::string describe(size_t i, const std::string& what) { return "record " + std::to_string(i) + ": " + what; }

void check_records(const std::string& index, const std::vector<ReferenceArticle>& want, size_t log_size) {
  FUZZ_CHECK(index.size() == want.size() * kRecord,
             std::to_string(index.size()) + " bytes for " + std::to_string(want.size()) + " articles");
  FUZZ_CHECK(article_count == want.size(), std::to_string(article_count));
  for (size_t i = 0; i < want.size(); ++i) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(index.data() + i * kRecord);
    static constexpr size_t kTexts[][2] = {
        {ArticleRecord::kGroupAt, ArticleRecord::kGroupSize},
        {ArticleRecord::kAddressAt, ArticleRecord::kAddressSize},
        {ArticleRecord::kFromAt, ArticleRecord::kFromSize},
        {ArticleRecord::kSubjectAt, ArticleRecord::kSubjectSize},
        {ArticleRecord::kMessageIdAt, ArticleRecord::kMessageIdSize}};
    for (const auto& text : kTexts) {
      FUZZ_CHECK(nul_terminated(bytes + text[0], text[1]), describe(i, "field at " + std::to_string(text[0])));
    }
    ArticleRecord got = decode_article(bytes);
    const ReferenceArticle& a = want[i];
    FUZZ_CHECK(got.live == 1 && got.seq == i, describe(i, "live/seq"));
    FUZZ_CHECK(got.offset >= 0 && static_cast<size_t>(got.offset) < log_size,
               describe(i, "offset " + std::to_string(got.offset)));
    FUZZ_CHECK(got.offset == a.offset,
               describe(i, "offset " + std::to_string(got.offset) + ", read plainly " + std::to_string(a.offset)));
    FUZZ_CHECK(got.lines >= 1, describe(i, "lines " + std::to_string(got.lines)));
    int lines = a.lines() > 32767 ? 32767 : a.lines();
    FUZZ_CHECK(got.lines == lines,
               describe(i, "lines " + std::to_string(got.lines) + ", read plainly " + std::to_string(lines)));
    FUZZ_CHECK(got.number == a.number, describe(i, "number"));
    FUZZ_CHECK(got.group == a.group, describe(i, "group " + shown_bytes(got.group) + " / " + shown_bytes(a.group)));
    FUZZ_CHECK(got.from == a.from, describe(i, "from " + shown_bytes(got.from) + " / " + shown_bytes(a.from)));
    FUZZ_CHECK(got.address == a.address,
               describe(i, "address " + shown_bytes(got.address) + " / " + shown_bytes(a.address)));
    FUZZ_CHECK(got.subject == a.subject,
               describe(i, "subject " + shown_bytes(got.subject) + " / " + shown_bytes(a.subject)));
    FUZZ_CHECK(got.message_id == a.message_id,
               describe(i, "message_id " + shown_bytes(got.message_id) + " / " + shown_bytes(a.message_id)));
  }
}

// `before` is the scanner's index, whose record i has seq i.
void check_grouping(const std::string& before) {
  const size_t n = before.size() / kRecord;
  std::string after = read_bytes(kArticleIndexFile);
  std::string list = read_bytes(kGroupListFile);
  FUZZ_CHECK(!std::filesystem::exists(kScratchIndexFile), "temp.idx left behind");
  FUZZ_CHECK(after.size() == before.size(), std::to_string(after.size()) + " bytes after, " +
                                                std::to_string(before.size()) + " before");
  FUZZ_CHECK(list.size() % GroupRecord::kSize == 0, std::to_string(list.size()) + " bytes of group list");
  const size_t groups = list.size() / GroupRecord::kSize;
  FUZZ_CHECK(groups >= 1 && last_group_index == groups - 1,
             std::to_string(groups) + " groups, last index " + std::to_string(last_group_index));

  // A permutation: every record unchanged, each of the scanner's once.
  std::vector<bool> seen(n);
  for (size_t i = 0; i < n; ++i) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(after.data() + i * kRecord);
    uint16_t seq = decode_article(bytes).seq;
    FUZZ_CHECK(seq < n && !seen[seq], describe(i, "seq " + std::to_string(seq) + " out of place or twice"));
    seen[seq] = true;
    FUZZ_CHECK(after.compare(i * kRecord, kRecord, before, seq * size_t{kRecord}, kRecord) == 0,
               describe(i, "changed by the grouping"));
  }

  // The runs: one after another, from the start, each of one group in log order,
  // the groups in the order of their first articles, no name twice.
  std::set<std::string> names;
  int64_t at = 0;
  int64_t previous_first_seq = -1;
  for (size_t g = 0; g < groups; ++g) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(list.data() + g * GroupRecord::kSize);
    FUZZ_CHECK(nul_terminated(bytes + GroupRecord::kNameAt, GroupRecord::kNameSize), "group name unterminated");
    GroupRecord group = decode_group(bytes);
    std::string where = "group " + std::to_string(g) + " " + shown_bytes(group.name);
    FUZZ_CHECK(names.insert(group.name).second, where + " twice");
    FUZZ_CHECK(group.count >= 1 && group.first == at, where + ": count " + std::to_string(group.count) +
                                                          ", first " + std::to_string(group.first));
    int64_t previous_seq = -1;
    for (size_t k = 0; k < group.count; ++k) {
      size_t i = static_cast<size_t>(at) / kRecord + k;
      FUZZ_CHECK(i < n, where + " runs past the index");
      ArticleRecord record = decode_article(reinterpret_cast<const unsigned char*>(after.data() + i * kRecord));
      FUZZ_CHECK(record.group == group.name, where + " holds " + shown_bytes(record.group));
      const int64_t seq = static_cast<int64_t>(record.seq);
      FUZZ_CHECK(seq > previous_seq, where + " out of log order");
      if (k == 0) {
        FUZZ_CHECK(seq > previous_first_seq, where + " before a group that came first");
        previous_first_seq = seq;
      }
      previous_seq = seq;
    }
    at += static_cast<int64_t>(group.count) * kRecord;
  }
  FUZZ_CHECK(at == static_cast<int64_t>(after.size()), "the runs cover " + std::to_string(at) + " bytes");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_enter_scratch_directory(argc, argv);
  fuzz_quiet_console();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string log = fuzz_log_text(std::string_view(reinterpret_cast<const char*>(data), size));
  // A log that begins as a packed one would is read as one, by design; the
  // scanner is held to the bytes as they are, read as Shift-JIS.
  if (packing_of(log) != Packing::none) return 0;
  write_bytes(kLog, log);
  std::vector<ReferenceArticle> want = reference_scan(kLog);
  // With no article the scanner ends the program, by design: nothing to check.
  if (want.empty()) return 0;

  ScannedArticles articles = scan_log(LogSource(kLog, LogCode::sjis));
  std::string index = record_bytes(articles);
  check_records(index, want, log.size());
  // Cut into chunks of a few bytes to a few hundred, scanned on three threads and
  // joined: the same records, the cuts landing in header blocks, long lines and
  // every other place the input puts them.
  ScanPlan plan{1 + 4 * static_cast<int64_t>(data[size - 1]), 3};
  FUZZ_CHECK(record_bytes(scan_log(LogSource(kLog, LogCode::sjis), plan)) == index,
             "chunks of " + std::to_string(plan.chunk_bytes) + " bytes give other records");
  group_articles(articles);
  check_grouping(index);
  return 0;
}
