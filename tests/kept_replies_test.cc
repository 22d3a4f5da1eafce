// A reply file that holds text when a new reply begins, left by a reply that an
// end of the program broke off, is moved aside, never emptied, and zeb names it
// when it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/reply_fixture.h"
#include "tests/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace reply_fixture;

const std::string kNewText = "the new answer\n";
// The PAD file after the new reply, YES to both questions.
const std::string kNewPad = crlf(kRplFwd + kRplIn + kQuoted + kNewText + kRplBack);

class KeptReplies : public ReplyTest {
 protected:
  // A whole reply with the user's new text, answered YES twice, then the way out.
  void reply_and_leave() {
    write_bytes(dir / "user.txt", kNewText);
    ASSERT_NO_FATAL_FAILURE(reply("r", "y", "y"));
    t->send("\x1b");
    ASSERT_TRUE(t->wait_for_text("<00008>")) << t->screen();
    t->send("qq");
    ASSERT_TRUE(t->wait_exit()) << t->screen();
  }
};

TEST_F(KeptReplies, ALeftoverReplyIsMovedAsideAndNamedAtTheEnd) {
  const std::string old_text = "what the user wrote before\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> before;  // the reply file, then .1, .2, ...
    std::string moved_to;             // empty when nothing is moved
  } cases[] = {
      {"a leftover with text", {old_text}, "reply.txt.1"},
      {"the first numbered name taken", {old_text, "an older one\r\n"}, "reply.txt.2"},
      {"an empty leftover is used as it is", {""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    for (size_t i = 0; i < c.before.size(); ++i) {
      write_bytes(dir / (i == 0 ? std::string("reply.txt") : "reply.txt." + std::to_string(i)), c.before[i]);
    }
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(reply_and_leave());
    EXPECT_EQ(t->exit_status(), 0);
    EXPECT_EQ(file("zeb.pad"), kNewPad);
    EXPECT_FALSE(exists("reply.txt"));
    for (size_t i = 1; i < c.before.size(); ++i) EXPECT_EQ(file(("reply.txt." + std::to_string(i)).c_str()), c.before[i]);
    std::vector<std::string> named;
    if (!c.moved_to.empty()) {
      EXPECT_EQ(file(c.moved_to.c_str()), old_text);
      named.push_back(kept_row(c.moved_to));
    } else {
      EXPECT_FALSE(exists("reply.txt.1"));
    }
    EXPECT_EQ(rows_written(*t), named) << t->screen();
  }
}

// A reply broken off by a signal, then the next run's reply: the first text
// survives, and both ends name where it lies.
TEST_F(KeptReplies, AReplyBrokenOffSurvivesTheNextRunsReply) {
  write_bytes(dir / "user.txt", "broken off\n");
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(ask());
  ASSERT_NO_FATAL_FAILURE(answer_to_second_question("y"));
  t->signal(SIGTERM);
  ASSERT_TRUE(t->wait_exit()) << t->screen();
  EXPECT_EQ(rows_written(*t), std::vector<std::string>{kept_row("reply.txt")});
  const std::string broken_off = file("reply.txt");
  EXPECT_EQ(broken_off, crlf(kRplIn + kQuoted) + "broken off\n");

  ASSERT_NO_FATAL_FAILURE(run("exec ./zeb news.log"));
  ASSERT_NO_FATAL_FAILURE(reply_and_leave());
  EXPECT_EQ(file("reply.txt.1"), broken_off);
  EXPECT_EQ(file("zeb.pad"), kNewPad);
  EXPECT_EQ(rows_written(*t), std::vector<std::string>{kept_row("reply.txt.1")});
}

// Where the leftover cannot be moved (zeb may not write its directory), the
// reply does not start, and the leftover stays as it was.
TEST_F(KeptReplies, ALeftoverThatCannotBeMovedKeepsTheReplyFromStarting) {
  const std::string old_text = "what the user wrote before\r\n";
  fs::create_directory(dir / "box");
  write_bytes(dir / "box/reply.txt", old_text);
  fs::permissions(dir, fs::perms::all);
  if (!running_as_root()) {
    fs::permissions(dir / "box", fs::perms::owner_read | fs::perms::owner_exec);
  }
  ASSERT_NO_FATAL_FAILURE(start(config("box/reply.txt"), "", kEditor, unprivileged_prefix()));
  ASSERT_NO_FATAL_FAILURE(ask());
  t->send("y");
  ASSERT_TRUE(t->wait_exit()) << t->screen();
  EXPECT_EQ(t->exit_status(), 1);
  EXPECT_EQ(rows_written(*t),
            (std::vector<std::string>{"テンポラリーファイルがオープンできません", kept_row("box/reply.txt")}));
  EXPECT_FALSE(exists("args.txt")) << "the editor ran";
  EXPECT_EQ(file("box/reply.txt"), old_text);
  EXPECT_FALSE(exists("box/reply.txt.1"));
}

}  // namespace
