// Any bytes as what a terminal hands the key reader, with the pauses between them
// that decide what belongs to one sequence, held against a small model of the
// keys a user means; and the same bytes as what came while the terminal was asked
// where its cursor is, held against a model of the answer.
//
// The input: three bytes that say which cursor report answers the question (its
// row, 0 for any, and its columns), then the keys' bytes, where 0xFE stands for
// a pause: the byte after it comes later than a terminal sends the bytes of one
// sequence.
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/key_sequences.h"
#include "tests/shown_bytes.h"

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kPause = 0xFE;

struct Typed {
  unsigned char byte;
  bool late;  // after a pause
};

// The bytes as the terminal gives them, next_soon() finding nothing before a
// late byte until next() takes it.
class TypedBytes final : public KeyBytes {
 public:
  struct End {};
  explicit TypedBytes(const std::vector<Typed>& typed) : typed_(typed) {}
  Key next() override {
    if (!pushed_.empty()) return take_pushed();
    if (at_ == typed_.size()) throw End{};
    return typed_[at_++].byte;
  }
  int next_soon() override {
    if (!pushed_.empty()) return take_pushed();
    if (at_ == typed_.size() || typed_[at_].late) return -1;
    return typed_[at_++].byte;
  }
  void push_back(unsigned char byte) override { pushed_.insert(pushed_.begin(), byte); }

 private:
  unsigned char take_pushed() {
    unsigned char byte = pushed_.front();
    pushed_.erase(pushed_.begin());
    return byte;
  }
  const std::vector<Typed>& typed_;
  size_t at_ = 0;
  std::vector<unsigned char> pushed_;
};

// The keys a user means, worked out over the whole input at once: a byte is its
// key, but ESC. ESC with nothing soon after it is ESC; before another ESC it is
// ESC too, and the other begins what follows. ESC and any byte but "[" and "O"
// is Alt and a key, dropped. "ESC [" and "ESC O" begin a sequence: bytes 0x20 to
// 0x3F, then one from 0x40 to 0x7E ends it; A B C D there are Up Down Right
// Left, the keypad's 8 2 6 4, whatever came between; H and F with nothing
// between are Home and End; after "ESC [", "~" with one digit between is Page Up
// for 5, Page Down for 6, Home for 1 and 7, End for 4 and 8; anything else is
// dropped. A pause, or a byte that cannot stand there, cuts the sequence short:
// dropped, and that byte is read afresh. "ESC [ M" takes three bytes more,
// whatever they are, but for a pause.
std::vector<Key> model_keys(const std::vector<Typed>& typed) {
  std::vector<Key> keys;
  size_t i = 0;
  auto soon = [&](size_t at) { return at < typed.size() && !typed[at].late; };
  while (i < typed.size()) {
    unsigned char b = typed[i++].byte;
    if (b != kEsc) {
      keys.push_back(b);
      continue;
    }
    if (!soon(i)) {
      keys.push_back(kEsc);
      continue;
    }
    unsigned char c = typed[i].byte;
    if (c == kEsc) {
      keys.push_back(kEsc);
      continue;
    }
    ++i;
    if (c != '[' && c != 'O') continue;
    std::string between;
    while (soon(i) && typed[i].byte >= 0x20 && typed[i].byte <= 0x3F) between += static_cast<char>(typed[i++].byte);
    if (!soon(i) || typed[i].byte < 0x40 || typed[i].byte > 0x7E) continue;
    unsigned char final_byte = typed[i++].byte;
    if (c == '[' && final_byte == 'M' && between.empty()) {
      for (int k = 0; k < 3 && soon(i); ++k) ++i;
      continue;
    }
    const std::string cursor = "ABCD", keypad = "8264";
    size_t which = cursor.find(static_cast<char>(final_byte));
    if (which != std::string::npos) {
      keys.push_back(keypad[which]);
    } else if ((final_byte == 'H' || final_byte == 'F') && between.empty()) {
      keys.push_back(final_byte == 'H' ? kKeyHome : kKeyEnd);
    } else if (c == '[' && final_byte == '~' && between.size() == 1) {
      const std::string digits = "561748";
      const Key named[] = {kKeyPageUp, kKeyPageDown, kKeyHome, kKeyHome, kKeyEnd, kKeyEnd};
      size_t digit = digits.find(between[0]);
      if (digit != std::string::npos) keys.push_back(named[digit]);
    }
  }
  return keys;
}

// ESC [ row ; column R, each number of one to five digits and the column not 0;
// the first one of the wanted row and columns, cut out.
int model_take_report(std::string& input, const PositionWanted& wanted) {
  static const std::regex report("\x1b\\[([0-9]{1,5});([0-9]{1,5})R");
  for (size_t from = 0;;) {
    std::smatch found;
    if (!std::regex_search(input.cbegin() + static_cast<std::ptrdiff_t>(from), input.cend(), found, report)) return 0;
    size_t at = from + static_cast<size_t>(found.position(0));
    int row = std::stoi(found[1].str());
    int column = std::stoi(found[2].str());
    if (column >= 1 && (wanted.row == 0 || row == wanted.row) && column >= wanted.first_column &&
        column <= wanted.last_column) {
      input.erase(at, static_cast<size_t>(found.length(0)));
      return column;
    }
    from = at + 1;
  }
}

// The input ends in a report's first bytes: ESC, "[", a row's digits, ";", a
// column's digits, each part maybe still to come.
bool model_report_begun(const std::string& input) {
  static const std::regex begun("\x1b(\\[([0-9]{1,5}(;[0-9]{0,5})?)?)?$");
  return std::regex_search(input, begun);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const PositionWanted wanted{data[0] % 26, data[1] % 6, data[1] % 6 + data[2] % 6};
  std::vector<Typed> typed;
  std::string bytes;
  bool late = false;
  for (size_t i = 3; i < size; ++i) {
    if (data[i] == kPause) {
      late = true;
      continue;
    }
    typed.push_back({data[i], late});
    bytes += static_cast<char>(data[i]);
    late = false;
  }

  TypedBytes input(typed);
  std::vector<Key> keys;
  try {
    // Every key takes a byte at least, so this ends.
    for (;;) keys.push_back(key_sequences_read(input));
  } catch (const TypedBytes::End&) {
  }
  const std::vector<Key> expected = model_keys(typed);
  FUZZ_CHECK(keys == expected, shown_bytes(bytes) + "\n  gives keys " + shown_keys(keys) + "\n  not " + shown_keys(expected));

  std::string left = bytes, model_left = bytes;
  for (;;) {
    const int column = key_sequences_take_position_report(left, wanted);
    const int model_column = model_take_report(model_left, wanted);
    FUZZ_CHECK(column == model_column && left == model_left,
               shown_bytes(bytes) + "\n  gives column " + std::to_string(column) + ", leaving " + shown_bytes(left) +
                   "\n  not " + std::to_string(model_column) + ", leaving " + shown_bytes(model_left));
    FUZZ_CHECK(key_sequences_position_report_begun(left) == model_report_begun(left), shown_bytes(left) + ": begun or not");
    if (column == 0) break;
  }
  return 0;
}
