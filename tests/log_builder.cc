/*
 * Articles are joined as LF text first and turned into CR LF in one pass at the end. crlf puts a
 * CR before every LF, so running it twice would give CR CR LF.
 */
#include "tests/log_builder.h"

std::string article_lines(const TestArticle& a) {
  std::string text = "=== <" + std::to_string(a.number) + "> " + a.group + ", 95/01/02 00:00:00\n";
  text += "From:    " + a.from + "\n";
  text += "Subject: " + a.subject + "\n";
  for (const std::string& h : a.extra_headers) text += h + "\n";
  text += a.header_end + "\n";
  for (const std::string& line : a.body) text += line + "\n";
  return text;
}

std::string crlf(const std::string& lf_text) {
  std::string out;
  // Room for one CR per 16 bytes; shorter lines only make the string grow.
  out.reserve(lf_text.size() + lf_text.size() / 16);
  for (char c : lf_text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string log_text(const std::vector<TestArticle>& articles) {
  std::string text;
  for (const TestArticle& a : articles) text += article_lines(a);
  return crlf(text);
}
