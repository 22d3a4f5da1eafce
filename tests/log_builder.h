// Small logs written in a test: articles as the log holds them, CR LF line ends.
#pragma once

#include <string>
#include <vector>

struct TestArticle {
  int number = 1;
  std::string group = "fj.test";
  std::string from = "Taro <taro@example.jp>";
  std::string subject = "subject";
  std::vector<std::string> body;
  std::string header_end = "---";
  std::vector<std::string> extra_headers;
};

// The article's lines with LF ends, then turned into CR LF by log_text.
std::string article_lines(const TestArticle& article);
std::string log_text(const std::vector<TestArticle>& articles);
std::string crlf(const std::string& lf_text);
