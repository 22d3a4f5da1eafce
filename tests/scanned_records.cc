/*
 * Turns a log scan into forms that tests can compare: decoded records, raw bytes or wide entries.
 * Plain records come through for_each, while wide entries are read back from the scratch file that
 * the ScannedArticles still holds.
 */
#include "tests/scanned_records.h"

#include "logs/log_source.h"
#include "platform/file.h"
#include "tests/file_bytes.h"

std::vector<ArticleRecord> decode_records(const ScannedArticles& articles) {
  std::vector<ArticleRecord> records;
  articles.for_each([&](const ArticleBytes& record) { records.push_back(decode_article(record.data())); });
  return records;
}

namespace {

// The wide layout's scratch file as the scanner holds it.
std::string scratch_bytes(const ScannedArticles& articles) {
  std::string bytes;
  char piece[64 * 1024];
  // The bytes gathered so far give the next offset, so a short read loses nothing; a read of zero
  // ends the loop.
  while (size_t n = articles.files.scratch.read_raw_at(static_cast<int64_t>(bytes.size()), piece, sizeof piece)) {
    bytes.append(piece, n);
  }
  return bytes;
}

}  // namespace

std::string record_bytes(const ScannedArticles& articles) {
  std::string bytes;
  articles.for_each([&](const ArticleBytes& record) {
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  });
  if (articles.wide) {
    // Replaces what the loop above gathered; the "wide " prefix marks the layout.
    bytes = "wide " + scratch_bytes(articles);
    for (uint32_t group : articles.wide->group_of) {
      // Adds the group's field, not its index, so the names themselves are compared.
      const GroupField& field = articles.wide->groups.field(group);
      bytes.append(reinterpret_cast<const char*>(field.data()), field.size());
    }
  }
  return bytes;
}

std::vector<WideEntry> wide_entries(const ScannedArticles& articles) {
  std::string bytes = scratch_bytes(articles);
  std::vector<WideEntry> entries;
  // A tail shorter than one entry is left out.
  for (size_t at = 0; at + WideEntry::kSize <= bytes.size(); at += WideEntry::kSize) {
    entries.push_back(decode_entry(reinterpret_cast<const unsigned char*>(bytes.data() + at)));
  }
  return entries;
}

std::vector<ArticleRecord> scanned_records(const std::string& log_path, const ScanPlan& plan) {
  return decode_records(scan_log(LogSource(log_path, LogCode::sjis), plan));
}

ArticleRecord wide_article(const std::string& log_path, const std::string& text) {
  constexpr uint64_t kBefore = 65536;
  std::string log;
  // Each filler is 14 bytes, so `text` begins at offset 917,504.
  for (uint64_t i = 0; i < kBefore; ++i) log += "=== <1> g\n---\n";
  write_bytes(log_path, log + text);
  ScannedArticles scanned = scan_log(LogSource(log_path, LogCode::sjis));
  File file;
  if (!scanned.wide || !file.open(log_path, "r")) return {};
  // Fillers take entries 0 to 65,535, so `text` must open an article for entry 65,536 to exist.
  return read_wide_article(file, wide_entries(scanned)[kBefore], kBefore);
}
