// Any template and any article: the first 394 bytes of the input are the
// article's record as the index holds it (shorter inputs are filled with NULs),
// the rest is the template. The expansion must be the template walked byte by
// byte as the escapes are defined, and no "$" or "\" may come from the template
// itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "index/article_record.h"
#include "replies/template.h"
#include "tests/shown_bytes.h"

namespace {

std::string walked(const ArticleRecord& a, std::string_view t) {
  t = t.substr(0, t.find('\0'));
  std::string out;
  for (size_t i = 0; i < t.size();) {
    char c = t[i];
    char next = i + 1 < t.size() ? t[i + 1] : '\0';
    const std::string* field = nullptr;
    std::string number;
    if (c == '$') {
      switch (next) {
        case 'N': number = std::to_string(static_cast<unsigned>(static_cast<uint16_t>(a.number))); field = &number; break;
        case 'G': field = &a.group; break;
        case 'A': field = &a.address; break;
        case 'F': field = &a.from; break;
        case 'S': field = &a.subject; break;
        case 'M': field = &a.message_id; break;
        default: break;
      }
      if (field) {
        out += *field;
        i += 2;
      } else {
        i += 1;  // only the "$" goes; the byte after it is looked at afresh
      }
    } else if (c == '\\') {
      if (next == 'n') {
        out += '\n';
        i += 2;
      } else {
        i += 1;
      }
    } else {
      out += c;
      i += 1;
    }
  }
  return out;
}

bool holds_escape_byte(const std::string& text) { return text.find_first_of("$\\") != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unsigned char bytes[ArticleRecord::kSize] = {};
  size_t record_bytes = size < sizeof bytes ? size : sizeof bytes;
  for (size_t i = 0; i < record_bytes; ++i) bytes[i] = data[i];
  ArticleRecord article = decode_article(bytes);
  std::string_view template_text(reinterpret_cast<const char*>(data) + record_bytes, size - record_bytes);

  std::string got = expand_template(article, template_text);
  std::string want = walked(article, template_text);
  FUZZ_CHECK(got == want, "template " + shown_bytes(template_text) + "\n  gives " + shown_bytes(got) +
                              "\n  walked " + shown_bytes(want));
  bool fields_hold_escapes = holds_escape_byte(article.group) || holds_escape_byte(article.address) ||
                             holds_escape_byte(article.from) || holds_escape_byte(article.subject) ||
                             holds_escape_byte(article.message_id);
  FUZZ_CHECK(fields_hold_escapes || !holds_escape_byte(got), "a $ or \\ from the template: " + shown_bytes(got));
  return 0;
}
