#include "platform/key_sequences.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "tests/console_testing.h"

namespace {

TEST(KeySequences, TerminalSequencesBecomeKeysOrNothing) {
  struct Case {
    std::string sent;
    std::vector<Key> keys;
  } cases[] = {
      {"a", byte_keys("a")},
      {"Q5", byte_keys("Q5")},  // upper case is the screens' business
      {"\r", byte_keys("\x0D")},
      {"\x82\xA0\xFF", byte_keys("\x82\xA0\xFF")},
      {"\x1B", byte_keys("\x1B")},  // a lone ESC, once nothing has followed it
      {"\x1B[A\x1B[B\x1B[C\x1B[D", byte_keys("8264")},
      {"\x1BOA\x1BOB\x1BOC\x1BOD", byte_keys("8264")},
      {"\x1B[1;5A\x1B[1;2D\x1B[3B", byte_keys("842")},
      {"\x1B[15~x", byte_keys("x")},  // F5
      // The paging keys in every form terminals send them in.
      {"\x1B[5~\x1B[6~x", {kKeyPageUp, kKeyPageDown, 'x'}},
      {"\x1B[H\x1BOH\x1B[1~\x1B[7~", {kKeyHome, kKeyHome, kKeyHome, kKeyHome}},
      {"\x1B[F\x1BOF\x1B[4~\x1B[8~", {kKeyEnd, kKeyEnd, kKeyEnd, kKeyEnd}},
      // With a modifier, or with more digits, they are other keys, which mean nothing.
      {"\x1B[1;5F\x1B[1;2H\x1B[5;5~\x1B[6;2~\x1B[55~\x1B[16~\x1B[2~\x1B[3~x", byte_keys("x")},
      {"\x1BO5~\x1BO1~\x1B[?5~\x1B[5^x", byte_keys("x")},  // "~" after SS3; a private form; rxvt's Ctrl-PgUp
      {"\x1BOPx", byte_keys("x")},  // F1 as SS3
      {"\x1B[<0;10;5Mq\x1B[<0;10;5m", byte_keys("q")},  // SGR mouse press and release
      {"\x1B[M !!q", byte_keys("q")},  // X10 mouse report
      {"\x1B[M\xE0\x1B\x9Bq", byte_keys("q")},  // its three bytes are taken raw, whatever they are
      {"\x1B[I\x1B[O", {}},  // focus in and out
      {"\x1Bxy", byte_keys("y")},  // Alt+x
      {"\x1B\r", {}},
      {"\x1B\x1B", byte_keys("\x1B\x1B")},
      {"\x1B\x1B[A", byte_keys("\x1B" "8")},
      {"\x1B\x1B[6~", {0x1B, kKeyPageDown}},
      {"\x1B[1\r", byte_keys("\r")},  // a byte that cannot stand in a sequence is a key again
      {"\x1B[6\x1B[5~", {kKeyPageUp}},  // an ESC ends the sequence before it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown_bytes(c.sent));
    ConsoleForTest console;
    console_start();
    console.send(c.sent);
    std::vector<Key> keys;
    for (size_t i = 0; i < c.keys.size(); ++i) keys.push_back(console_read_key());
    EXPECT_EQ(shown_keys(keys), shown_keys(c.keys));
    // Nothing of the sequence is left over for the next key.
    console.send("z");
    EXPECT_EQ(console_read_key(), 'z');
  }
}

TEST(KeySequences, ASequenceInPartsWithinTheGapIsOneKey) {
  // The terminal's bytes may come in several reads; a few milliseconds apart they
  // are still one key.
  for (const char* first : {"\x1B", "\x1B[", "\x1B[6"}) {
    SCOPED_TRACE(shown_bytes(first));
    ConsoleForTest console;
    console_start();
    console.send(first);
    std::thread rest([&] {
      usleep(5 * 1000);
      console.send(std::string("\x1B[6~").substr(std::string(first).size()) + "z");
    });
    EXPECT_EQ(console_read_key(), kKeyPageDown);
    EXPECT_EQ(console_read_key(), 'z');
    rest.join();
  }
}

TEST(KeySequences, ACursorPositionReportIsCutOutOfTheInput) {
  const PositionWanted any{};
  const PositionWanted probe{24, 2, 3};  // the width question's, on the last of 24 rows
  struct Case {
    std::string input;
    PositionWanted wanted;
    int column;
    std::string left;
  } cases[] = {
      {"\x1B[12;3R", any, 3, ""},
      {"ab\x1B[1;2Rcd", any, 2, "abcd"},            // keys typed before and after it
      {"\x1B[A\x1B\x1B[24;80Rq", any, 80, "\x1B[A\x1Bq"},  // an Up and a lone ESC stay keys
      {"x\x1B[5;", any, 0, "x\x1B[5;"},            // not all of it there yet
      {"\x1B[5;3", any, 0, "\x1B[5;3"},
      {"\x1B[3R", any, 0, "\x1B[3R"},              // no column: no report
      {"\x1B[;3R", any, 0, "\x1B[;3R"},
      {"\x1B[1;0R", any, 0, "\x1B[1;0R"},
      {"\x1B[1;2~", any, 0, "\x1B[1;2~"},
      {"\x1B[123456;2R", any, 0, "\x1B[123456;2R"},  // more digits than a row has
      {"\x1B[1;2R\x1B[1;3R", any, 2, "\x1B[1;3R"},  // one report at a time
      {"", any, 0, ""},
      // Keys that send the same form are not the answer: Ctrl-F3, Shift-F3 and
      // Alt-F3 on row 1, a report of another row or of a column the probe cannot give.
      {"\x1B[1;5R\x1B[1;2R\x1B[1;3R\x1B[24;3R", probe, 3, "\x1B[1;5R\x1B[1;2R\x1B[1;3R"},
      {"a\x1B[24;4R\x1B[23;2R\x1B[024;2Rb", probe, 2, "a\x1B[24;4R\x1B[23;2Rb"},
      {"\x1B[24;1R", probe, 0, "\x1B[24;1R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown_bytes(c.input) + " on row " + std::to_string(c.wanted.row));
    std::string input = c.input;
    EXPECT_EQ(key_sequences_take_position_report(input, c.wanted), c.column);
    EXPECT_EQ(shown_bytes(input), shown_bytes(c.left));
  }

  // An answer that comes too late reaches the key reader, which drops it.
  ConsoleForTest console;
  console_start();
  console.send("\x1B[12;3Rx");
  EXPECT_EQ(console_read_key(), 'x');
}

TEST(KeySequences, AReportBegunIsToldFromOtherInput) {
  struct Case {
    std::string input;
    bool begun;
  } cases[] = {
      {"\x1B", true},          {"ab\x1B[", true},     {"\x1B[24", true},    {"\x1B[24;", true},
      {"\x1B[24;3", true},     {"\x1B[24;3R", false},  {"\x1B[24;3Rx", false}, {"\x1BO", false},
      {"\x1B[;", false},       {"\x1B[24;;", false},   {"\x1B[123456", false}, {"\x1B[2x", false},
      {"", false},             {"abc", false},         {"\x1B[1;5R\x1B[2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown_bytes(c.input));
    EXPECT_EQ(key_sequences_position_report_begun(c.input), c.begun);
  }
}

TEST(KeySequences, TheEndOfInputEndsTheProgram) {
  struct Case {
    ConsoleForTest::On on;
    std::string sent;
    std::string keys;
  } cases[] = {
      {ConsoleForTest::On::pty, "", ""},
      {ConsoleForTest::On::pty, "a", "a"},
      {ConsoleForTest::On::pipes, "", ""},
      {ConsoleForTest::On::pipes, "ab\r", "ab\r"},  // keys from a pipe are plain bytes
      {ConsoleForTest::On::pipes, "a\x1B", "a\x1B"},  // the end does not swallow a lone ESC
      {ConsoleForTest::On::pipes, "\x1B[1;5", ""},
      {ConsoleForTest::On::pipes, "\x1B[6", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown_bytes(c.sent) + (c.on == ConsoleForTest::On::pty ? " on a pty" : " on a pipe"));
    ConsoleForTest console("C", c.on);
    console_start();
    console.send(c.sent);
    std::string keys;
    for (size_t i = 0; i < c.keys.size(); ++i) keys += static_cast<char>(console_read_key());
    EXPECT_EQ(shown_bytes(keys), shown_bytes(c.keys));
    console.close_input();
    try {
      console_read_key();
      ADD_FAILURE() << "a key was read after the end of input";
    } catch (const EndRequest& end) {
      EXPECT_EQ(end.status, 0);
    }
  }
}

// Bytes that arrive in bursts: a sequence's bytes come within one burst, and
// next_soon() finds nothing at a burst's end.
class BurstBytes final : public KeyBytes {
 public:
  explicit BurstBytes(std::vector<std::string> bursts) : bursts_(std::move(bursts)) {}
  Key next() override {
    if (!pushed_.empty()) return take_pushed();
    while (at_ == bursts_[burst_].size()) {
      ++burst_;
      at_ = 0;
    }
    return static_cast<unsigned char>(bursts_[burst_][at_++]);
  }
  int next_soon() override {
    if (!pushed_.empty()) return take_pushed();
    if (at_ == bursts_[burst_].size()) return -1;
    return static_cast<unsigned char>(bursts_[burst_][at_++]);
  }
  void push_back(unsigned char byte) override { pushed_.insert(pushed_.begin(), static_cast<char>(byte)); }

 private:
  unsigned char take_pushed() {
    unsigned char byte = static_cast<unsigned char>(pushed_.front());
    pushed_.erase(0, 1);
    return byte;
  }
  std::vector<std::string> bursts_;
  size_t burst_ = 0;
  size_t at_ = 0;
  std::string pushed_;
};

TEST(KeySequences, ASequenceCutShortIsDropped) {
  struct Case {
    std::vector<std::string> bursts;
    std::vector<Key> keys;
  } cases[] = {
      {{"\x1B[1;", "a"}, byte_keys("a")},
      {{"\x1B[", "A"}, byte_keys("A")},
      {{"\x1BO", "A"}, byte_keys("A")},
      {{"\x1B[M!", "x"}, byte_keys("x")},  // a mouse report that lost its last bytes
      {{"\x1B", "[A"}, byte_keys("\x1B[A")},  // ESC alone, then "[" and "A" typed later
      {{"\x1B", "\x1B", "x"}, byte_keys("\x1B\x1Bx")},
      {{"\x1B\x1B", "[A"}, byte_keys("\x1B\x1B[A")},
      // A paging key cut at each of its bytes: its rest is typed, not sent.
      {{"\x1B", "[6~"}, byte_keys("\x1B[6~")},
      {{"\x1B[", "6~"}, byte_keys("6~")},
      {{"\x1B[6", "~"}, byte_keys("~")},
      {{"\x1BO", "H"}, byte_keys("H")},
      {{"\x1B", "OF"}, byte_keys("\x1BOF")},
      // Whole in each burst, they are keys however the bursts fall.
      {{"\x1B[6~", "\x1B[H", "\x1BOF", "\x1B[5~"}, {kKeyPageDown, kKeyHome, kKeyEnd, kKeyPageUp}},
  };
  for (const Case& c : cases) {
    std::string all;
    for (const std::string& burst : c.bursts) all += shown_bytes(burst) + " | ";
    SCOPED_TRACE(all);
    BurstBytes bytes(c.bursts);
    std::vector<Key> keys;
    for (size_t i = 0; i < c.keys.size(); ++i) keys.push_back(key_sequences_read(bytes));
    EXPECT_EQ(shown_keys(keys), shown_keys(c.keys));
  }
}

}  // namespace
