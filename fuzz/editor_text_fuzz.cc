// zeb-edit's conversion of any file, under UTF-8 and under EUC-JP (the input's
// first byte chooses). The file must open whole in either set, and the text as
// given must come back byte for byte. With one line of the text taken out, as an
// editor might, a file that ends in a line feed must come back without just that
// line (or one of the same text): every other line is one the editor left as it
// was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/editor_text.h"
#include "tests/shown_bytes.h"

namespace {

// The lines of `text`, each with its line feed; a last one without.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < text.size();) {
    size_t lf = text.find('\n', at);
    size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

// Whether every line ends in a CR before its line feed, as zeb-edit takes
// a text an editor set to write CR LF to be.
bool every_line_ends_in_cr(const std::vector<std::string_view>& lines) {
  for (std::string_view line : lines) {
    if (!line.ends_with("\r\n")) return false;
  }
  return !lines.empty();
}

std::string without_line(const std::vector<std::string_view>& lines, size_t k) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i != k) out += lines[i];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string charset = data[0] & 1 ? "EUC-JP" : "UTF-8";
  const size_t taken_out = data[1];
  const std::string_view file(reinterpret_cast<const char*>(data) + 2, size - 2);

  const EditorText given = editor_text_from_file(file, charset);
  if (given.stop == EditorTextStop::kNoConversion) return 0;
  FUZZ_CHECK(given.stop == EditorTextStop::kNone, charset + ": the file does not open: " + shown_bytes(file));

  const EditorText back = file_from_editor_text(given.bytes, charset, false, file, given.bytes);
  FUZZ_CHECK(back.stop == EditorTextStop::kNone && back.bytes == file,
             charset + ": " + shown_bytes(file) + "\n  came back as " + shown_bytes(back.bytes));

  // The file's lines and the text's lines go one for one, so the line taken out
  // of the text is the same line of the file.
  const std::vector<std::string_view> file_lines = lines_of(file);
  const std::vector<std::string_view> text_lines = lines_of(given.bytes);
  if (file_lines.size() != text_lines.size() || file_lines.empty()) return 0;
  // Taken out before a last line without a line feed, a line leaves the text
  // ending in one that may pair with an ended line of the same text, as a line
  // whose line feed the editor took off does.
  if (file.back() != '\n') return 0;
  const size_t k = taken_out % file_lines.size();
  const std::string text = without_line(text_lines, k);
  // Without its one line that has none, the text has a CR on every line, as if
  // the editor had put them there.
  std::vector<std::string_view> left = text_lines;
  left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
  if (every_line_ends_in_cr(left) && !every_line_ends_in_cr(text_lines)) return 0;
  const EditorText shorter = file_from_editor_text(text, charset, false, file, given.bytes);
  // Which of several lines of the same text went is not to be told: any of them
  // may be the one the file lost.
  bool one_of_them = false;
  std::string want;
  for (size_t j = 0; j < text_lines.size() && !one_of_them; ++j) {
    if (text_lines[j] != text_lines[k]) continue;
    want = without_line(file_lines, j);
    one_of_them = shorter.bytes == want;
  }
  FUZZ_CHECK(shorter.stop == EditorTextStop::kNone && one_of_them,
             charset + ": " + shown_bytes(file) + " without line " + std::to_string(k) + "\n  came back as " +
                 shown_bytes(shorter.bytes) + "\n  not " + shown_bytes(want));
  return 0;
}
