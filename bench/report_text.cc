/*
 * Formats the report's text and writes it to standard output, breaking prose between words and
 * trimming table lines.
 */
#include "bench/report_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

std::string printed(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  // The measuring call uses up `args`, so the call that writes needs a copy of its own.
  va_copy(again, args);
  int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // One byte more for the terminating NUL, which is popped below; a failed measurement gives an
  // empty string.
  std::string text(static_cast<size_t>(std::max(size, 0)) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.pop_back();
  return text;
}

void print_line(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::printf("%s\n", line.c_str());
}

void print_wrapped(std::string_view text, size_t indent) {
  std::string line;
  auto flush = [&] {
    std::printf("%*s%s\n", static_cast<int>(indent), "", line.c_str());
    line.clear();
  };
  while (!text.empty()) {
    size_t blank = text.find(' ');
    std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    // The 1 is the joining blank; a word too long for any line gets one to itself, unbroken.
    if (!line.empty() && indent + line.size() + 1 + word.size() > kReportWidth) flush();
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) flush();
}

std::string grouped(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // In 65535 the comma goes in before index 2, where 5 - 2 = 3 digits remain.
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

const char* verdict(bool met) { return met ? "met" : "not yet"; }
