#include "platform/key_sequences.h"

namespace {

constexpr unsigned char kEsc = 0x1B;

// What a dropped sequence gives.
constexpr Key kNoKey = -1;

// ESC [ N ~, the form of the keys above the cursor keys: N alone, no modifier.
Key key_sequences_numbered(unsigned char digit) {
  switch (digit) {
    case '5': return kKeyPageUp;
    case '6': return kKeyPageDown;
    case '1':
    case '7': return kKeyHome;
    case '4':
    case '8': return kKeyEnd;
    default: return kNoKey;
  }
}

// The key of a whole sequence, from its final byte and its parameter bytes, of
// which only the first is kept. The cursor keys take any parameters (Ctrl-Up is
// still Up); Home, End and the paging keys only their plain forms.
Key key_sequences_key(bool csi, unsigned char final_byte, size_t parameters, unsigned char first_parameter) {
  switch (final_byte) {
    case 'A': return '8';
    case 'B': return '2';
    case 'C': return '6';
    case 'D': return '4';
    case 'H': return parameters == 0 ? kKeyHome : kNoKey;
    case 'F': return parameters == 0 ? kKeyEnd : kNoKey;
    case '~': return csi && parameters == 1 ? key_sequences_numbered(first_parameter) : kNoKey;
    default: return kNoKey;
  }
}

// The rest of "ESC [" or "ESC O": parameter and intermediate bytes, then a final
// byte. A sequence cut short is dropped; a byte that cannot stand in one ends it
// and is read again as a key of its own.
Key key_sequences_rest(KeyBytes& bytes, bool csi) {
  size_t parameters = 0;
  unsigned char first_parameter = 0;
  for (;;) {
    int c = bytes.next_soon();
    if (c < 0) return kNoKey;
    if (c >= 0x20 && c <= 0x3F) {
      if (parameters++ == 0) first_parameter = static_cast<unsigned char>(c);
      continue;
    }
    if (c < 0x40 || c > 0x7E) {
      bytes.push_back(static_cast<unsigned char>(c));
      return kNoKey;
    }
    if (csi && c == 'M' && parameters == 0) {
      // An X10 mouse report: three raw bytes, any values, follow.
      for (int i = 0; i < 3; ++i) {
        if (bytes.next_soon() < 0) break;
      }
      return kNoKey;
    }
    return key_sequences_key(csi, static_cast<unsigned char>(c), parameters, first_parameter);
  }
}

// The digits at `at`, at most five, as a number, and `at` moved past them; -1
// when there are none.
int key_sequences_number(std::string_view input, size_t& at) {
  size_t begin = at;
  int number = 0;
  while (at < input.size() && input[at] >= '0' && input[at] <= '9' && at - begin < 5) {
    number = number * 10 + (input[at++] - '0');
  }
  return at == begin ? -1 : number;
}

// The length of the report ESC [ row ; column R at `esc`, its row and column; 0
// where none stands there whole.
size_t key_sequences_report_at(std::string_view input, size_t esc, int& row, int& column) {
  size_t at = esc + 1;
  if (at >= input.size() || input[at++] != '[') return 0;
  row = key_sequences_number(input, at);
  if (row < 0 || at >= input.size() || input[at++] != ';') return 0;
  column = key_sequences_number(input, at);
  if (column < 1 || at >= input.size() || input[at] != 'R') return 0;
  return at + 1 - esc;
}

}  // namespace

int key_sequences_take_position_report(std::string& input, const PositionWanted& wanted) {
  for (size_t esc = input.find(kEsc); esc != std::string::npos; esc = input.find(kEsc, esc + 1)) {
    int row = 0, column = 0;
    size_t length = key_sequences_report_at(input, esc, row, column);
    if (length == 0 || (wanted.row != 0 && row != wanted.row)) continue;
    if (column < wanted.first_column || column > wanted.last_column) continue;
    input.erase(esc, length);
    return column;
  }
  return 0;
}

bool key_sequences_position_report_begun(std::string_view input) {
  size_t at = input.rfind(static_cast<char>(kEsc));
  if (at == std::string_view::npos) return false;
  if (++at == input.size()) return true;
  if (input[at++] != '[') return false;
  // The row's digits and ";", then the column's digits, each maybe not there yet.
  for (int part = 0; part < 2; ++part) {
    const bool digits = key_sequences_number(input, at) >= 0;
    if (at == input.size()) return true;
    if (part == 1 || !digits || input[at++] != ';') return false;
  }
  return false;
}

Key key_sequences_read(KeyBytes& bytes) {
  for (;;) {
    Key b = bytes.next();
    if (b != kEsc) return b;
    int c = bytes.next_soon();
    if (c < 0) return kEsc;
    if (c == kEsc) {
      // The first ESC was a key; the second may begin a sequence.
      bytes.push_back(kEsc);
      return kEsc;
    }
    if (c != '[' && c != 'O') continue;  // Alt and a key
    Key key = key_sequences_rest(bytes, c == '[');
    if (key != kNoKey) return key;
  }
}
