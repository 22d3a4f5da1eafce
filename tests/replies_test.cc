// Replies and follow-ups as the user makes them: zeb runs in a pseudo-terminal
// with a stand-in editor, and the tests look at the screen, at the reply file the
// editor was given and at the PAD file afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/reply_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace reply_fixture;

using Replies = ReplyTest;

// Row 10 as it shows with the given marker over the choice line.
std::string choice_row(const std::string& marker, int column) {
  // The text is 37 cells wide and fills screen columns 19 to 55. YES, NO and QUIT each have a
  // space on both sides, so the marker's brackets replace spaces and nothing shifts.
  std::string line = "              YES   NO  QUIT         ";
  // Index 0 of the text is screen column 19, after 17 cells of page and the bar in column 18.
  // Column 32 gives index 13, so the five cells of "[YES]" replace " YES " at 13 to 17.
  line.replace(static_cast<size_t>(column - 19), marker.size(), marker);
  return s(17, ' ') + "|" + line + "|";
}

// One session runs through all the parts below, and each starts with the marker where the part
// before left it, so their order matters.
TEST_F(Replies, DialogIsDrawnOverThePage) {
  // A failed ASSERT inside a helper returns from that helper alone. The wrapper ends the test here
  // too, before it talks to a zeb that never came up.
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(ask());
  const std::string frame = "+" + s(37, '-') + "+";
  EXPECT_EQ(t->row(7), "first line");
  // The page's own text stays visible left of the dialog: 11 characters and 6 spaces, or 7 and 10
  // on the next row, both make 17, which puts the frame in column 18.
  EXPECT_EQ(t->row(8), "second line" + s(6, ' ') + frame);
  EXPECT_EQ(t->row(9), "100% %d" + s(10, ' ') + "|" + kQuoteQuestion + s(21, ' ') + "|");
  EXPECT_EQ(t->row(10), choice_row("[YES]", 32));
  EXPECT_EQ(t->row(11), s(17, ' ') + frame);
  EXPECT_EQ(t->row(12), "");
  // Screen rows count from 1 and `page` from 0, so row 2 is page[1].
  for (int r = 2; r <= 6; ++r) EXPECT_EQ(t->row(r), page[static_cast<size_t>(r - 1)]) << r;
  // The choice line ends with CR LF, which leaves the cursor at the start of the row below it, on
  // the frame's bottom edge.
  EXPECT_EQ(t->cursor(), (Terminal::Position{11, 1}));

  // The frame is 39 cells wide, columns 18 to 56, and has foreground colour 1 in its top and
  // bottom rows.
  for (int c = 18; c <= 56; ++c) {
    EXPECT_EQ(t->fg_index(8, c), 1) << c;
    EXPECT_EQ(t->fg_index(11, c), 1) << c;
  }
  // Between those rows only the two side bars have the frame's colour; the cells inside are
  // checked apart.
  for (int r : {9, 10}) {
    EXPECT_EQ(t->fg_index(r, 18), 1) << r;
    EXPECT_EQ(t->fg_index(r, 56), 1) << r;
  }
  for (int c : {19, 35, 55}) EXPECT_EQ(t->fg_index(9, c), -1) << c;  // question and its fill
  // Only the five cells of "[YES]", 32 to 36, have colour 3, which is what the escape sequence ESC
  // [33m sets.
  for (int c = 19; c <= 55; ++c) EXPECT_EQ(t->fg_index(10, c), c >= 32 && c <= 36 ? 3 : -1) << c;

  // Each key that does not answer moves the marker and writes the line anew.
  struct Move {
    const char* keys;
    const char* marker;
    // Screen column of the marker's opening bracket.
    int first;
  } moves[] = {
      {"6", "[NO]", 38},   {"6", "[QUIT]", 42}, {"6", "[YES]", 32},    {"4", "[QUIT]", 42},
      {"4", "[NO]", 38},   {"4", "[YES]", 32},  {"\x1b[D", "[QUIT]", 42}, {"\x1b[C", "[YES]", 32},
      {"\x1b[C", "[NO]", 38},
  };
  // The moves form a chain, each from where the last one stopped: 6 and the right arrow go right,
  // 4 and the left arrow go left, and both wrap round at the ends. The chain stops on NO, which
  // the parts after it expect.
  for (const Move& m : moves) {
    SCOPED_TRACE(m.keys);
    std::string want = choice_row(m.marker, m.first);
    t->send(m.keys);
    ASSERT_TRUE(t->wait_for([&] { return t->row(10) == want; })) << t->screen();
    // "[QUIT]" starts at 42 and is 6 long, so its last coloured cell is 47.
    int last = m.first + static_cast<int>(std::string(m.marker).size()) - 1;
    for (int c = 19; c <= 55; ++c) EXPECT_EQ(t->fg_index(10, c), c >= m.first && c <= last ? 3 : -1) << c;
    // The marker's text comes before the CR LF that moves the cursor, so the row can match while
    // the cursor is still on it. Hence the wait.
    ASSERT_TRUE(t->wait_for([&] { return t->cursor() == Terminal::Position{11, 1}; }));
  }

  // A key that means nothing, a paging key too: the same choice line and
  // marker, written again.
  const std::string redrawn =
      "\x1b[10;19H              YES   NO  QUIT         \x1b[33m\x1b[10;38H[NO]\r\n\x1b[m";
  // The last move must be drawn to its final byte before `before` is taken below, or its tail
  // would count as output of the next key.
  ASSERT_TRUE(t->wait_for([&] { return t->output().ends_with("[NO]\r\n\x1b[m"); }));
  for (const char* key : {"x", "\x1b[6~", "\x1b[5~", "\x1b[H", "\x1b[F"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(key)));
    size_t before = t->output().size();
    t->send(key);
    // A redraw leaves the screen looking the same, so the wait goes by the growth of the output
    // and its closing sequence.
    ASSERT_TRUE(t->wait_for([&] { return t->output().size() > before && t->output().ends_with("\x1b[m"); }));
    EXPECT_TRUE(t->wait_quiet());
    // Comparing the bytes themselves shows that the line was written anew, and once only, which
    // the screen could not show.
    EXPECT_EQ(t->output().substr(before), redrawn);
    EXPECT_EQ(t->row(10), choice_row("[NO]", 38));
  }

  // A resize draws the page and the dialog over it again, the marker kept.
  t->resize(30, 90);
  ASSERT_TRUE(t->wait_for([&] { return t->row(2) == page[1] && t->row(10) == choice_row("[NO]", 38); }))
      << t->screen();
  EXPECT_EQ(t->row(9), "100% %d" + s(10, ' ') + "|" + kQuoteQuestion + s(21, ' ') + "|");

  // QUIT: the page again, and nothing was written or run.
  t->send("q");
  // The window is 30 rows high by now, so the rows are brought to the length of `page`, taken
  // before the resize, to be comparable.
  ASSERT_TRUE(t->wait_for([&] {
    std::vector<std::string> shown = rows();
    shown.resize(page.size());
    return shown == page;
  })) << t->screen();
  EXPECT_FALSE(exists("args.txt"));
  EXPECT_FALSE(exists("reply.txt"));
  EXPECT_FALSE(exists("zeb.pad"));
}

// zeb asks for at least 80 columns. A key typed while the window is too narrow is neither lost nor
// acted on at once: it takes effect when the dialog is back.
TEST_F(Replies, ANarrowWindowHoldsTheAnswerBackUntilThePageAndDialogAreBack) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(ask());
  t->send("6");
  ASSERT_TRUE(t->wait_for([&] { return t->row(10) == choice_row("[NO]", 38); }));
  t->resize(24, 60);
  // "画面の幅を80桁以上にしてください"
  ASSERT_TRUE(t->wait_for_text("\xE7\x94\xBB\xE9\x9D\xA2\xE3\x81\xAE")) << t->screen();
  t->send("\r");
  EXPECT_TRUE(t->wait_quiet(200));
  EXPECT_FALSE(exists("args.txt"));  // no answer yet, so no editor
  // The one row is the request for a wider window; page and dialog are gone from the screen.
  EXPECT_EQ(rows_written(*t).size(), 1u) << t->screen();

  // Back at 80 columns: the page, the dialog with its marker, then the answer.
  const size_t before = t->output().size();
  t->resize(24, 80);
  // No key is sent here: the Enter typed at 60 columns has to bring up the second question by
  // itself.
  ASSERT_NO_FATAL_FAILURE(answer_to_second_question(""));
  const std::string drawn = t->output().substr(before);
  const size_t page_drawn = drawn.find(page[1]);
  EXPECT_NE(page_drawn, std::string::npos);
  EXPECT_LT(page_drawn, drawn.find("[NO]"));
  EXPECT_EQ(file("seen.txt"), crlf(kRplIn));  // NO: no quote
  ASSERT_NO_FATAL_FAILURE(answer_to_page("n"));
}

// Letters and Esc answer directly, wherever the marker stands, while Enter and 5 take the marked
// choice. Each round starts on YES, so "445" goes to QUIT, then to NO, and takes it.
TEST_F(Replies, KeysAnswerTheFirstQuestion) {
  ASSERT_NO_FATAL_FAILURE(start());
  struct Case {
    const char* keys;
    const char* answer;
  } cases[] = {
      {"y", "YES"},       {"Y", "YES"},     {"\r", "YES"},   {"5", "YES"},
      {"n", "NO"},        {"N", "NO"},      {"q", "QUIT"},   {"Q", "QUIT"},
      {"\x1b", "QUIT"},   {"6\r", "NO"},    {"66\r", "QUIT"}, {"666\r", "YES"},
      {"4\r", "QUIT"},    {"445", "NO"},    {"\x1b[D\r", "QUIT"}, {"\x1b[C\r", "NO"},
      {"x\r", "YES"},     {"6y", "YES"},    {"4n", "NO"},    {"6q", "QUIT"},
      {"\x1b[6~\x1b[5~\x1b[H\x1b[F\r", "YES"},  {"6\x1b[6~\x1b[4~\r", "NO"},  // paging keys mean nothing here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.keys)));
    // A copy left by the round before would otherwise pass for this round's reply file.
    fs::remove(dir / "seen.txt");
    ASSERT_NO_FATAL_FAILURE(ask());
    t->send(c.keys);
    // Either the second question appears, after YES or NO, or the bare page comes back, after
    // QUIT.
    ASSERT_TRUE(t->wait_for([&] {
      return t->row(9).find(kPadQuestion) != std::string::npos || rows() == page;
    })) << t->screen();
    std::string answer = "QUIT";
    if (rows() != page) {
      ASSERT_NO_FATAL_FAILURE(answer_to_page("q"));
      std::string seen = file("seen.txt");
      // YES and NO lead to the same screen, so what the editor was given tells them apart: opening
      // with quote, or opening alone.
      answer = seen == crlf(kRplIn + kQuoted) ? "YES" : seen == crlf(kRplIn) ? "NO" : "reply file " + seen;
    }
    EXPECT_EQ(answer, c.answer);
  }
}

TEST_F(Replies, EachModeWritesItsTemplatesAndAMissingPadIsCreated) {
  ASSERT_NO_FATAL_FAILURE(start());
  write_bytes(dir / "user.txt", "my answer\n");
  struct Case {
    const char* key;
    // zeb puts the opening into the reply file before the editor runs; header and trailer are
    // added around the edited text in the PAD file.
    std::string opening, header, trailer;
  } cases[] = {
      {"r", kRplIn, kRplFwd, kRplBack},
      {"R", kRplIn, kRplFwd, kRplBack},
      {"c", kFolIn, kFolFwd, kFolBack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // With the PAD file gone each time, the comparison below covers a newly made file that holds
    // this one reply.
    fs::remove(dir / "zeb.pad");
    ASSERT_NO_FATAL_FAILURE(reply(c.key, "y", "y"));
    EXPECT_EQ(file("seen.txt"), crlf(c.opening + kQuoted));
    EXPECT_EQ(file("zeb.pad"), crlf(c.header + c.opening + kQuoted + "my answer\n" + c.trailer));
    EXPECT_FALSE(exists("reply.txt"));
  }
  // The list grows by one line per editor run, so three lines mean one run for each case.
  EXPECT_EQ(file("args.txt"), "reply.txt\nreply.txt\nreply.txt\n");
}

TEST_F(Replies, NoQuoteOpensTheEditorOnTheOpeningAlone) {
  // These old bytes must be replaced, not added to: the editor is to see the opening and nothing
  // before it.
  write_bytes(dir / "reply.txt", "left over from an earlier run\r\n");
  write_bytes(dir / "user.txt", "short\n");
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(reply("r", "n", "y"));
  EXPECT_EQ(file("seen.txt"), crlf(kRplIn));
  EXPECT_EQ(file("zeb.pad"), crlf(kRplFwd + kRplIn + "short\n" + kRplBack));
}

TEST_F(Replies, NoOrQuitAtTheSecondQuestionLeavesThePad) {
  // The closing 0x1A is part of the comparison, since an append would have written over it.
  const std::string pad = "old text\r\n\x1A";
  write_bytes(dir / "zeb.pad", pad);
  write_bytes(dir / "user.txt", "my answer\n");
  ASSERT_NO_FATAL_FAILURE(start());
  for (const char* keys : {"n", "N", "q", "\x1b", "6\r", "4\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(keys)));
    // Emptied each round, so that the check after the reply proves that the editor ran this time.
    write_bytes(dir / "seen.txt", "");
    ASSERT_NO_FATAL_FAILURE(reply("r", "y", keys));
    EXPECT_EQ(file("seen.txt"), crlf(kRplIn + kQuoted));  // the editor did run
    EXPECT_EQ(file("zeb.pad"), pad);
    EXPECT_FALSE(exists("reply.txt"));
  }
}

// One zeb serves all the cases, with the PAD file and the user's text replaced between replies.
TEST_F(Replies, AppendsTheEditedTextByteForByte) {
  ASSERT_NO_FATAL_FAILURE(start());
  struct Case {
    const char* what;
    std::string pad;       // before
    std::string kept;      // the part of it that stays
    // A std::string, because one case holds a NUL byte, where a C string would end.
    std::string user;      // what the user typed into the reply file
    std::string arriving;  // what of it reaches the PAD file, LF ends
  } cases[] = {
      {"after the old text", "old text\r\n", "old text\r\n", "my answer\n", "my answer\n"},
      {"over a closing 0x1A", "old text\r\n\x1A", "old text\r\n", "my answer\n", "my answer\n"},
      {"old text without a line end", "old", "old", "my answer\n", "my answer\n"},
      {"long lines whole", "", "", s(200, 'x') + "\n" + s(81, 'y') + "\n" + s(80, 'z') + "\n",
       s(200, 'x') + "\n" + s(81, 'y') + "\n" + s(80, 'z') + "\n"},
      {"the reply file ends at 0x1A", "", "", "kept\n\x1A" "dropped\n", "kept\n"},
      {"a NUL byte in the text", "", "", "a\0b\n"s, "a\0b\n"s},
      {"CR LF typed by the editor", "", "", "dos line\r\n", "dos line\n"},
      {"the last line without a line end", "", "", "no end", "no end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(dir / "zeb.pad", c.pad);
    write_bytes(dir / "user.txt", c.user);
    ASSERT_NO_FATAL_FAILURE(reply("r", "y", "y"));
    // Nothing is put between the old text and the header: "old" without a line end is followed by
    // the header on the same line. A closing 0x1A is dropped and no new one is written. "dos line"
    // ends in a single CR LF, not in CR CR LF.
    EXPECT_EQ(file("zeb.pad"), c.kept + crlf(kRplFwd + kRplIn + kQuoted + c.arriving + kRplBack));
    EXPECT_FALSE(exists("reply.txt"));
  }
}

// The second question is answered YES, yet there is no text to append, so not even header and
// trailer may reach the PAD file.
TEST_F(Replies, AReplyFileTheEditorRemovedAppendsNothing) {
  write_bytes(dir / "remove.flag", "");
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(reply("r", "y", "y"));
  EXPECT_FALSE(exists("zeb.pad"));  // not even created empty
  write_bytes(dir / "zeb.pad", "old text\r\n\x1A");
  ASSERT_NO_FATAL_FAILURE(reply("c", "n", "y"));
  EXPECT_EQ(file("zeb.pad"), "old text\r\n\x1A");
  EXPECT_FALSE(exists("reply.txt"));

  // zeb goes on as usual.
  t->send("\x1b");
  ASSERT_TRUE(t->wait_for_text("<00008>")) << t->screen();  // the article list
  // The first q leaves the list for the menu, the second ends zeb.
  t->send("qq");
  ASSERT_TRUE(t->wait_exit());
  EXPECT_EQ(t->exit_status(), 0);
}

TEST_F(Replies, APadThatCannotBeWrittenKeepsItsOldBytesAndTheReply) {
  // "PADファイルに書き込めませんでした。返信の文章は reply.txt に残っています"
  const std::string message =
      "PAD\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\xAB\xE6\x9B\xB8\xE3\x81\x8D\xE8\xBE\xBC"
      "\xE3\x82\x81\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x81\xA7\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82"
      "\xE8\xBF\x94\xE4\xBF\xA1\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x81\xAF reply.txt "
      "\xE3\x81\xAB\xE6\xAE\x8B\xE3\x81\xA3\xE3\x81\xA6\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x99";
  // 201 bytes, 202 with CR LF: after the 900 bytes kept from the old PAD file that makes 1,102,
  // over the limit of 1,024 even without the templates.
  const std::string user = s(200, 'u') + "\n";
  std::string old_pad;
  for (int i = 0; i < 90; ++i) old_pad += "old line\r\n";  // 900 bytes
  old_pad += "\x1A";

  struct Case {
    const char* what;
    // Shell commands run ahead of zeb. The trap makes the shell ignore SIGXFSZ, which zeb
    // inherits, so a write over the limit returns an error instead of killing the process.
    const char* before_zeb;
    bool device;
  } cases[] = {
      // 1024 bytes at most: the old PAD file fits, with it the new text does not.
      {"a full file-size limit", "ulimit -f 2; trap '' XFSZ; ", false},
      {"a full device", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (c.device) {
      // /dev/full opens normally and fails on writing with "no space left", so the failure comes
      // after the open.
      fs::create_symlink("/dev/full", dir / "zeb.pad");
    } else {
      write_bytes(dir / "zeb.pad", old_pad);
    }
    write_bytes(dir / "user.txt", user);
    ASSERT_NO_FATAL_FAILURE(start(config(), c.before_zeb));
    ASSERT_NO_FATAL_FAILURE(ask());
    ASSERT_NO_FATAL_FAILURE(answer_to_second_question("y"));
    t->send("y");
    // zeb ends here instead of going back to the page, so the wait is for its exit.
    ASSERT_TRUE(t->wait_exit()) << t->screen();
    EXPECT_EQ(t->exit_status(), 1);
    EXPECT_EQ(rows_written(*t), std::vector<std::string>{message});
    EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
    // zeb's own part has CR LF ends, while the editor's text stays as typed, with LF.
    EXPECT_EQ(file("reply.txt"), crlf(kRplIn + kQuoted) + user);
    // The device keeps no bytes, and reading it gives zeros without end, so there is nothing to
    // compare.
    if (!c.device) {
      EXPECT_EQ(file("zeb.pad"), old_pad);
    }
  }
}

// The two files are opened at different moments: the reply file right after the first question,
// before the editor, and the PAD file after the second. So the cases differ in how many questions
// are answered and in what is left on disk.
TEST_F(Replies, FilesThatCannotBeOpenedEndTheProgram) {
  struct Case {
    const char* what;
    std::string cfg;
    bool pad_is_directory;
    std::string message;
    bool editor_ran;  // then the reply file stays, and the end names it
  } cases[] = {
      {"reply file in a missing directory", config("nowhere/reply.txt"), false,
       // "テンポラリーファイルがオープンできません"
       "\xE3\x83\x86\xE3\x83\xB3\xE3\x83\x9D\xE3\x83\xA9\xE3\x83\xAA\xE3\x83\xBC\xE3\x83\x95\xE3\x82\xA1"
       "\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\x8C\xE3\x82\xAA\xE3\x83\xBC\xE3\x83\x97\xE3\x83\xB3\xE3\x81\xA7"
       "\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93",
       false},
      {"PAD file that is a directory", config(), true,
       // "PADファイルがオープンできません"
       "PAD\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\x8C\xE3\x82\xAA\xE3\x83\xBC\xE3\x83"
       "\x97\xE3\x83\xB3\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    // A directory in the PAD file's place cannot be opened for writing.
    if (c.pad_is_directory) fs::create_directory(dir / "zeb.pad");
    write_bytes(dir / "user.txt", "my answer\n");
    ASSERT_NO_FATAL_FAILURE(start(c.cfg));
    ASSERT_NO_FATAL_FAILURE(ask());
    if (c.editor_ran) {
      ASSERT_NO_FATAL_FAILURE(answer_to_second_question("y"));
    }
    // This y answers the second question if the editor has run, and otherwise the first, where the
    // reply file already fails to open.
    t->send("y");
    ASSERT_TRUE(t->wait_exit()) << t->screen();
    EXPECT_EQ(t->exit_status(), 1);
    std::vector<std::string> written{c.message};
    // With the user's text on disk, a second row says where it is; without an editor run there is
    // no text to point to.
    if (c.editor_ran) written.push_back(kept_row("reply.txt"));
    EXPECT_EQ(rows_written(*t), written);
    EXPECT_EQ(exists("args.txt"), c.editor_ran);
    if (c.editor_ran) {
      EXPECT_EQ(file("reply.txt"), crlf(kRplIn + kQuoted) + "my answer\n");
    }
  }
}

}  // namespace
