// Any bytes as a text file, cut into pieces by read_screen_line. Written one
// after another the pieces give the text back (as text mode reads it, less a
// lead byte still carried at its very end); no piece is over 80 bytes; a piece
// that does not end its line is 80 bytes, or 79 with its last character's lead
// byte carried, so that no double-byte character is split; a lone line feed
// after an 80-byte read is the only piece that does not count. The scanner's
// in-memory cut, cut_line, must cut every whole line the same way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/file.h"
#include "tests/file_bytes.h"
#include "tests/shown_bytes.h"
#include "text/screen_line_reader.h"
#include "text/sjis.h"

namespace {

constexpr const char* kText = "text.txt";

struct Cut {
  std::string text;
  bool counts;
  ScreenLineReader after;  // the reader's state once the piece is taken
};

// The file as a text-mode read gives it: no CR, nothing from the first 0x1A on.
std::string as_text(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1A'));
  std::string text;
  for (char c : bytes) {
    if (c != '\r') text += c;
  }
  return text;
}

// Whether the piece's last byte is a lead byte, its trail left for the next
// piece; for a piece without NUL, walked from its start.
bool ends_inside_character(std::string_view piece) {
  if (piece.find('\0') != std::string_view::npos) return false;
  bool after_lead = false;
  for (size_t i = 0; i < piece.size(); ++i) {
    bool lead = !after_lead && is_lead_byte(static_cast<unsigned char>(piece[i]));
    if (i + 1 == piece.size()) return lead;
    after_lead = lead;
  }
  return false;
}

std::string describe(size_t i, const Cut& cut) {
  return "piece " + std::to_string(i) + " " + shown_bytes(cut.text) + (cut.counts ? "" : " (not counted)");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_enter_scratch_directory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  write_bytes(kText, input);
  const std::string text = as_text(input);

  std::vector<Cut> cuts;
  uint8_t dropped = 0;
  {
    File file;
    FUZZ_CHECK(file.open(kText, "r"), "open");
    ScreenLineReader reader;
    begin(reader);
    Piece piece;
    for (;;) {
      uint8_t carried = reader.carried;
      if (!read_screen_line(reader, file, piece)) {
        dropped = carried;
        break;
      }
      FUZZ_CHECK(piece.length <= kPieceWidth && piece.bytes[piece.length] == '\0',
                 "piece of " + std::to_string(piece.length) + " bytes");
      cuts.push_back({std::string(piece.text()), piece.counts, reader});
    }
    FUZZ_CHECK(reader.carried == 0, "a byte still carried after the end");
  }

  std::string joined;
  uint16_t read_before = 0;
  for (size_t i = 0; i < cuts.size(); ++i) {
    const Cut& cut = cuts[i];
    joined += cut.text;
    bool whole_line = cut.text.ends_with('\n');
    bool last = i + 1 == cuts.size();
    bool carries = cut.after.carried != 0;
    if (!whole_line && !last) {
      FUZZ_CHECK((cut.text.size() == 80 && !carries) || (cut.text.size() == 79 && carries),
                 describe(i, cut) + " ends inside its line");
    }
    FUZZ_CHECK(!carries || (!whole_line && cut.text.size() == 79), describe(i, cut) + " carries a byte");
    if (carries) {
      FUZZ_CHECK(ends_inside_character(cut.text + static_cast<char>(cut.after.carried)),
                 describe(i, cut) + " carries a byte that begins no character");
    } else if (!whole_line && !last) {
      FUZZ_CHECK(!ends_inside_character(cut.text), describe(i, cut) + " splits a character");
    }
    bool lone_line_feed_after_full_read = cut.text == "\n" && read_before == kPieceWidth;
    FUZZ_CHECK(cut.counts == !lone_line_feed_after_full_read, describe(i, cut) + " counted wrongly");
    FUZZ_CHECK(cut.after.previous_length == cut.text.size() + (carries ? 1 : 0), describe(i, cut) + " length");
    read_before = cut.after.previous_length;
  }
  if (dropped != 0) joined += static_cast<char>(dropped);
  FUZZ_CHECK(joined == text, "pieces give " + shown_bytes(joined) + "\n  for " + shown_bytes(text));

  // Every line that ends with a line feed, cut in memory from the same state.
  ScreenLineReader shadow;
  begin(shadow);
  size_t next = 0;  // the first of cuts not matched yet
  for (size_t start = 0;;) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) break;
    std::string_view line(text.data() + start, end - start);
    cut_line(shadow, line, [&](std::string_view piece, bool counts, size_t) {
      FUZZ_CHECK(next < cuts.size(), "cut_line gives more pieces");
      const Cut& cut = cuts[next];
      std::string_view want(cut.text);
      if (want.ends_with('\n')) want.remove_suffix(1);
      FUZZ_CHECK(piece == want && counts == cut.counts,
                 "cut_line gives " + shown_bytes(piece) + (counts ? "" : " (not counted)") + " for " + describe(next, cut));
      ++next;
      return true;
    });
    FUZZ_CHECK(next > 0 && cuts[next - 1].text.ends_with('\n'), "cut_line ends the line early");
    FUZZ_CHECK(shadow.carried == cuts[next - 1].after.carried &&
                   shadow.previous_length == cuts[next - 1].after.previous_length,
               "cut_line leaves another state");
    start = end + 1;
  }
  return 0;
}
