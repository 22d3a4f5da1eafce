/*
 * Runs compose_reply against a two-article log, once per combination of answers and editor, and
 * checks what is left behind: the log's read position, the PAD file's bytes and the absence of the
 * reply file. The fixture saves the global settings before a test and puts them back after it,
 * since each case overwrites them.
 */
#include "replies/compose_reply.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "index/article_record.h"
#include "index/scan_log.h"
#include "platform/file.h"
#include "settings/settings.h"
#include "tests/console_testing.h"
#include "tests/log_builder.h"
#include "tests/scanned_records.h"
#include "tests/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The composer in this process, its keys through the console's pipe; the whole
// run through the screens is in tests/replies_test.cc.
class ComposeReply : public testing::Test {
 protected:
  void SetUp() override { saved_ = settings; }
  void TearDown() override { settings = saved_; }

  ScratchDir dir_;
  Settings saved_;
};

TEST_F(ComposeReply, PutsTheLogWhereItFoundIt) {
  TestArticle first, second;
  first.body = {"one", "two"};
  second.number = 2;
  second.body = {"three"};
  write_bytes("log.txt", log_text({first, second}));
  // The second article is answered while the log stands in the first, so the seek to
  // article.offset really moves the position that must come back.
  ArticleRecord answered = scanned_records("log.txt").at(1);

  struct Case {
    const char* what;
    const char* editor;  // "" runs nothing; "rm" takes the reply file away
    const char* keys;
    std::string pad;  // afterwards; "" for none
  } cases[] = {
      {"QUIT first", "", "q", ""},
      {"NO, NO", "", "nn", ""},
      {"YES, QUIT", "", "yq", ""},
      {"YES, YES", "", "yy", "FWD\r\nIN 2\r\n> three\r\nBACK\r\n"},
      {"the editor took the reply file", "rm", "yy", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With YES, YES, rpl_in's "IN 2" and the quote go through the reply file, so they land between
    // rpl_fwd's "FWD" and rpl_back's "BACK".
    settings = Settings{.editor = c.editor, .padfile = "zeb.pad", .tempfile = "reply.txt", .quote = "> ",
                        .rpl_fwd = "FWD\\n", .rpl_in = "IN $N\\n", .rpl_back = "BACK\\n"};
    // append_to_pad adds to an existing file, so a PAD file left by an earlier case would spoil
    // the comparison.
    fs::remove("zeb.pad");
    ConsoleForTest console("C", ConsoleForTest::On::pipes);
    File log;
    ASSERT_TRUE(log.open("log.txt", "r"));
    char line[256];
    size_t got = log.read_line(line, 255);  // the first article's separator line
    ASSERT_GT(got, 0u);
    const int64_t position = log.tell();

    // Sent ahead, because compose_reply asks its questions on this same thread.
    console.send(c.keys);
    compose_reply(answered, log, kReply);
    console.output();

    EXPECT_EQ(log.tell(), position);
    got = log.read_line(line, 255);
    EXPECT_EQ(std::string(line, got), "From:    " + first.from + "\n");
    EXPECT_EQ(read_bytes("zeb.pad"), c.pad);
    EXPECT_EQ(fs::exists("zeb.pad"), !c.pad.empty());
    EXPECT_FALSE(fs::exists("reply.txt"));
  }
}

}  // namespace
