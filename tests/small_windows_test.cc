// Every screen in windows of every small height: nothing ever scrolls the page,
// and where the window is lower than the dialog needs, the notice of a window too
// low stands in its place until the window is high enough.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/log_builder.h"
#include "tests/reply_fixture.h"
#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/terminal.h"

namespace {

// "画面の高さを11行以上にしてください"
const std::string kLowNotice = "画面の高さを11行以上にしてください";

class SmallWindows : public testing::TestWithParam<int> {
 protected:
  enum class Shown { changed, nothing };

  // Keys, then, once the screen shows they were acted on, the screen left alone
  // until it is still; the page must not have scrolled meanwhile. Keys that show
  // nothing give nothing to wait for: a scroll they cause late is counted by the
  // next keys' check.
  void keys(const std::string& bytes, const char* what, Shown shown = Shown::changed) {
    const std::string before = looks();
    t->send(bytes);
    if (shown == Shown::changed) {
      ASSERT_TRUE(t->wait_for([&] { return looks() != before; })) << what << "\n" << t->screen();
    }
    t->wait_quiet(bytes.ends_with('\x1b') ? 250 : 80);
    EXPECT_EQ(t->scrolled_lines(), scrolled_before_screens) << what << "\n" << t->screen();
  }

  // The text and the rows marked, as a mark moved changes no text.
  std::string looks() const {
    std::string marks;
    for (int r = 1; r <= t->rows(); ++r) marks += t->reverse_at(r, 1) ? '*' : ' ';
    return marks + t->screen();
  }

  ScratchDir dir;
  std::unique_ptr<Terminal> t;
  int scrolled_before_screens = 0;
};

TEST_P(SmallWindows, NothingScrollsAndTheDialogWaitsForRoom) {
  const int rows = GetParam();
  TestArticle a = reply_fixture::article();
  for (int i = 0; i < 30; ++i) a.body.push_back("line " + std::to_string(i));
  write_bytes(dir / "news.log", log_text({a, reply_fixture::article()}));
  write_bytes(dir / "ed", "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(dir / "ed", std::filesystem::perms::owner_all);
  install_zeb(dir.path(), reply_fixture::config());
  t = std::make_unique<Terminal>(rows, 80);
  t->start("exec ./zeb news.log", {"LC_ALL=C.UTF-8"}, dir.path());
  ASSERT_TRUE(t->wait_for([&] { return t->output().find("Newsgroup") != std::string::npos; })) << t->screen();
  t->wait_quiet(80);
  // The banner and the indexing notice are lines before any screen, as a shell's
  // would be; the screens begin on a page of their own.
  scrolled_before_screens = t->scrolled_lines();

  keys("x", "menu", Shown::nothing);  // its one newsgroup stays marked
  keys("\x1b[6~\x1b[F", "menu, Page Down and End", Shown::nothing);
  keys("\r", "article list");
  keys("x", "article list");
  keys("\x1b[H", "article list, Home");
  keys("\x1b[6~", "article list, Page Down");
  keys("e\r", "pager");
  // The page's first row, the article's separator line: in a window of one row,
  // the one row, and no other line drawn over it.
  EXPECT_TRUE(t->row(rows == 1 ? 1 : 2).starts_with("=== <")) << t->screen();
  keys("x", "pager, next page");
  keys("\x1b[6~", "pager, Page Down");
  keys("r", "dialog");
  if (rows < 11) {
    EXPECT_EQ(t->row(1), kLowNotice) << t->screen();
    for (int r = 2; r <= rows; ++r) EXPECT_EQ(t->row(r), "") << r;
  } else {
    EXPECT_NE(t->row(10).find("[YES]"), std::string::npos) << t->screen();
  }
  // Under the notice the keys wait, and show nothing.
  const Shown moves = rows < 11 ? Shown::nothing : Shown::changed;
  keys("6", "dialog, Right", moves);
  keys("\x1b[C", "dialog, Right", moves);
  keys("4", "dialog, Left", moves);
  keys("\x1b[6~", "dialog, Page Down", Shown::nothing);
  if (rows < 11) {
    // The keys waited; with room, the page and the dialog come back, then act.
    EXPECT_EQ(t->row(1), kLowNotice) << t->screen();
    t->resize(24, 80);
    ASSERT_TRUE(t->wait_for([&] { return t->row(10).find("[NO]") != std::string::npos; })) << t->screen();
    t->wait_quiet(80);
    EXPECT_NE(t->row(2), "") << t->screen();  // the page under it
    scrolled_before_screens = t->scrolled_lines();  // what the resize itself took
  } else {
    EXPECT_NE(t->row(10).find("[NO]"), std::string::npos) << t->screen();
  }
  keys("q", "dialog's QUIT, the page again");
  keys("\x1b", "article list again");
  keys("\x1b", "menu again");
  t->send("q");
  ASSERT_TRUE(t->wait_exit()) << t->screen();
  EXPECT_EQ(t->exit_status(), 0);
  EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
}

INSTANTIATE_TEST_SUITE_P(Heights, SmallWindows, testing::Range(1, 13),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Rows";
                         });

}  // namespace
