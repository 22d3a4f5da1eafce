/*
 * Reads a log from start to end in one pass and lists its articles, with the file position as the
 * only state the two loops share. The outer loop skips lines until a separator, then takes header
 * lines up to "---" or the log's end. The body count goes on from there and leaves the position at
 * the piece that stopped it, where the search for the next separator resumes.
 */
#include "fuzz/reference_scan.h"

#include <string_view>

#include "index/article_record.h"
#include "index/log_format.h"
#include "platform/file.h"
#include "text/screen_line_reader.h"
#include "text/sjis.h"

namespace {

// A line read, as the rules take it: without its line feed, and ending at a NUL.
std::string_view as_line(const char* bytes, size_t n) {
  std::string_view line(bytes, n);
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line.substr(0, line.find('\0'));
}

std::string fitted(std::string_view text, size_t capacity) { return std::string(fit_field(text, capacity)); }

void count_body(File& log, ReferenceArticle& article) {
  article.body_begin = log.tell();
  ScreenLineReader reader;
  begin(reader);
  Piece piece;
  for (;;) {
    // Taken before the read, as the piece that ends the body must be given back whole.
    int64_t at = log.tell();
    if (!read_screen_line(reader, log, piece)) {
      article.body_end = log.tell();
      return;
    }
    if (ends_body(piece.text())) {
      // Without this step back the outer loop would miss the separator that opens the next
      // article.
      log.seek(at);
      article.body_end = at;
      return;
    }
    if (piece.counts) ++article.body;
  }
}

}  // namespace

std::vector<ReferenceArticle> reference_scan(const std::string& log_path) {
  std::vector<ReferenceArticle> articles;
  File log;
  if (!log.open(log_path, "r")) return articles;
  char buffer[kLineMax + 1];
  for (;;) {
    int64_t start = log.tell();
    size_t n = log.read_line(buffer, kLineMax);
    if (n == 0) break;
    std::string_view line = as_line(buffer, n);
    if (!is_separator(line)) continue;

    ReferenceArticle article;
    article.offset = start;
    Separator separator = parse_separator(line);
    article.number = separator.number;
    article.group = fitted(separator.group, ArticleRecord::kGroupSize);
    // The separator itself; with two header lines and "---" the count comes to 4.
    article.before_body = 1;
    bool cancelled = false;
    while ((n = log.read_line(buffer, kLineMax)) != 0) {
      ++article.before_body;
      line = as_line(buffer, n);
      if (is_cancel_marker(line)) {
        cancelled = true;
        break;
      }
      if (ends_header(line)) {
        article.complete = true;
        break;
      }
      std::string_view text;
      switch (header_field(line, text)) {
        case Header::subject: article.subject = fitted(text, ArticleRecord::kSubjectSize); break;
        case Header::message_id: article.message_id = fitted(text, ArticleRecord::kMessageIdSize); break;
        case Header::from:
          article.from = fitted(text, ArticleRecord::kFromSize);
          article.address = fitted(take_address(text), ArticleRecord::kAddressSize);
          break;
        case Header::none: break;
      }
    }
    // The article is dropped, and what follows its marker is passed over as lines that are no
    // separator.
    if (cancelled) continue;
    // When the log ended inside the header block, this finds an empty body and the article is
    // still listed, with `complete` false.
    count_body(log, article);
    articles.push_back(article);
  }
  return articles;
}
