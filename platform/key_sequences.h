// The key reader's half that knows what terminals send: it turns the bytes of
// the input into the keys the screens know. The cursor keys come as the keypad
// digits they stand on (Up 8, Down 2, Left 4, Right 6); Page Up, Page Down, Home
// and End as their named keys, from each form terminals send them in (ESC [ 5 ~
// and ESC [ 6 ~; ESC [ H, ESC O H, ESC [ 1 ~ and ESC [ 7 ~; ESC [ F, ESC O F,
// ESC [ 4 ~ and ESC [ 8 ~). Every other escape sequence, and ESC with one more
// byte (Alt and a key), is dropped, so that none of them acts as ESC.
#pragma once

#include <string>
#include <string_view>

#include "platform/keys.h"

// Where the key reader takes its bytes from.
class KeyBytes {
 public:
  // The next byte, however long it takes to come; or a key read whole before
  // and given back as it was (the keys held back for a screen), named keys too.
  virtual Key next() = 0;
  // The next byte if it comes within the short time a terminal takes between the
  // bytes of one sequence; -1 when none does.
  virtual int next_soon() = 0;
  // Gives a byte back: next() and next_soon() give it first.
  virtual void push_back(unsigned char byte) = 0;

 protected:
  ~KeyBytes() = default;
};

// The next key. A lone ESC is ESC once no byte has followed it soon.
Key key_sequences_read(KeyBytes& bytes);

// Where the cursor can be after the bytes written before a request for its
// position: on `row` (any row for 0), from `first_column` to `last_column`.
struct PositionWanted {
  int row = 0;
  int first_column = 1;
  int last_column = 99999;
};

// The terminal's answer to a request for the cursor position, ESC [ row ; column
// R, cut out of `input`, where keys typed meanwhile may stand around it; its
// column, or 0 while `input` holds no whole answer (and is left as it was). A
// report that `wanted` does not fit is a key's (Ctrl-F3 sends ESC [ 1 ; 5 R), and
// stays where it is.
int key_sequences_take_position_report(std::string& input, const PositionWanted& wanted = {});

// Whether `input` ends in the first bytes of such a report, its rest to come.
bool key_sequences_position_report_begun(std::string_view input);
