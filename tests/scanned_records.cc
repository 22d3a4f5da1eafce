#include "tests/scanned_records.h"

#include "logs/log_source.h"

std::vector<ArticleRecord> decode_records(const ScannedArticles& articles) {
  std::vector<ArticleRecord> records;
  articles.for_each([&](const ArticleBytes& record) { records.push_back(decode_article(record.data())); });
  return records;
}

std::string record_bytes(const ScannedArticles& articles) {
  std::string bytes;
  articles.for_each([&](const ArticleBytes& record) {
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  });
  return bytes;
}

std::vector<ArticleRecord> scanned_records(const std::string& log_path, const ScanPlan& plan) {
  return decode_records(scan_log(LogSource(log_path, LogCode::sjis), plan));
}
