/*
 * Expands a template in one pass from left to right, looking one byte ahead at each "$" or
 * backslash. Output is only appended and never scanned again, so an escape inside a field's text
 * stays as it is.
 */
#include "replies/template.h"

#include <cstdint>

namespace {

// The field a "$" escape stands for, or nullptr when the byte names none.
const std::string* field_text(const ArticleRecord& article, char name) {
  switch (name) {
    case 'G': return &article.group;
    case 'A': return &article.address;
    case 'F': return &article.from;
    case 'S': return &article.subject;
    case 'M': return &article.message_id;
    default: return nullptr;
  }
}

}  // namespace

std::string expand_template(const ArticleRecord& article, std::string_view template_text) {
  template_text = template_text.substr(0, template_text.find('\0'));
  std::string result;
  result.reserve(template_text.size());
  size_t i = 0;
  while (i < template_text.size()) {
    char c = template_text[i];
    // NUL means that no byte follows. The text was cut at its first NUL, so the two cannot be
    // confused, and a lone "$" or backslash at the end is dropped.
    char next = i + 1 < template_text.size() ? template_text[i + 1] : '\0';
    if (c == '$') {
      if (next == 'N') {
        result += std::to_string(static_cast<uint16_t>(article.number));
        i += 2;
      } else if (const std::string* field = field_text(article, next)) {
        result += *field;
        i += 2;
      } else {
        ++i;  // the byte after the "$" is taken afresh
      }
    } else if (c == '\\') {
      if (next == 'n') {
        result += '\n';
        i += 2;
      } else {
        ++i;
      }
    } else {
      result += c;
      ++i;
    }
  }
  return result;
}
