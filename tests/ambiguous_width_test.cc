// Characters of East Asian ambiguous width (※ ○ → … ① α Д) on terminals that
// draw them one column wide and on terminals set to draw them two: zeb asks the
// terminal, or takes the setting, and every line keeps its 80 columns either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fifo_log.h"
#include "tests/log_builder.h"
#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/sjis_text.h"
#include "tests/terminal.h"

namespace {

// Five of them and 70 letters: 80 bytes, so 80 columns when nothing is added.
const std::string kFullRow = "※※※※※" + std::string(70, 'x');
const std::string kFullRowPadded = "※ ※ ※ ※ ※ " + std::string(70, 'x');
const std::string kMixed = "○△□→…①αД end";
const std::string kMixedPadded = "○ △ □ → … ① α Д  end";

struct Case {
  const char* what;
  std::string cfg;
  bool terminal_wide;
  bool terminal_answers;
  bool asked;   // zeb asks the terminal
  bool padded;  // a blank follows each such character
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class AmbiguousWidth : public testing::TestWithParam<Case> {};

TEST_P(AmbiguousWidth, EveryLineKeepsItsColumns) {
  const Case& c = GetParam();
  ScratchDir dir;
  TestArticle a;
  a.subject = sjis(kMixed);
  a.body = {sjis(kFullRow), sjis(kMixed), "last"};
  write_bytes(dir / "news.log", log_text({a}));
  install_zeb(dir.path(), c.cfg);
  Terminal t;
  if (c.terminal_wide) t.draw_ambiguous_wide();
  if (!c.terminal_answers) t.answer_no_queries();
  t.start("exec ./zeb news.log", {"LC_ALL=C.UTF-8"}, dir.path());

  // Enter twice as soon as the question is out, or the menu there: the keys
  // typed while zeb waits for the answer are kept.
  ASSERT_TRUE(t.wait_for([&] {
    return t.output().find("\x1b[6n") != std::string::npos || t.output().find("\x1b[7m") != std::string::npos;
  })) << t.screen();
  t.send("\r\r");
  ASSERT_TRUE(t.wait_for([&] { return t.row(2).starts_with("=== <1>"); })) << t.screen();
  ASSERT_TRUE(t.wait_quiet(100));
  EXPECT_EQ(t.output().find("\x1b[6n") != std::string::npos, c.asked);

  // The pager: the separator line on row 2, then From, Subject, "---", the body.
  EXPECT_EQ(t.row(4), "Subject: " + (c.padded ? kMixedPadded : kMixed));
  if (c.terminal_wide && c.padded) {
    EXPECT_EQ(t.text_at(6, 3), " ");  // 85 columns: the row runs over
  } else {
    EXPECT_EQ(t.row(6), c.padded ? kFullRowPadded : kFullRow);
    EXPECT_EQ(t.row(7), "");  // the line end after a full row takes a row of its own
    EXPECT_EQ(t.row(8), c.padded ? kMixedPadded : kMixed);
    EXPECT_EQ(t.row(9), "last");
    EXPECT_EQ(t.text_at(6, 79), "x");
    EXPECT_EQ(t.text_at(6, 80), "x");
    EXPECT_EQ(t.scrolled_lines(), 0);
  }

  t.send("x");  // back to the list: the Subject in its 55 columns
  ASSERT_TRUE(t.wait_for([&] { return t.row(1) == "  fj.test"; })) << t.screen();
  ASSERT_TRUE(t.wait_quiet(100));
  if (!(c.terminal_wide && c.padded)) {
    EXPECT_EQ(t.row(2), "<00007> Taro <taro@exam  " + (c.padded ? kMixedPadded : kMixed));
  }
  t.send("qq");
  ASSERT_TRUE(t.wait_exit());
  EXPECT_EQ(t.exit_status(), 0);
  EXPECT_TRUE(t.termios_restored()) << t.termios_difference();
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, AmbiguousWidth,
    testing::Values(Case{"WideTerminalAsked", "", true, true, true, false},
                    Case{"WideTerminalSetWide", "ambiguous = wide\r\n", true, true, false, false},
                    Case{"WideTerminalUnknownValueAsks", "ambiguous = cjk\r\n", true, true, true, false},
                    Case{"WideTerminalSetNarrow", "ambiguous = narrow\r\n", true, true, false, true},
                    Case{"NarrowTerminalAsked", "", false, true, true, true},
                    Case{"NarrowTerminalThatDoesNotAnswer", "", false, false, true, true},
                    Case{"WideTerminalThatDoesNotAnswer", "", true, false, true, true}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

// Shift-F3 and Ctrl-F3 send cursor reports too (ESC [ 1 ; 2 R, ESC [ 1 ; 5 R):
// typed before the question, while the log is awaited, they are keys, and the
// terminal's own answer is the one taken.
TEST(AmbiguousWidthKeys, ReportsThatKeysSendAreNotTheAnswer) {
  ScratchDir dir;
  TestArticle a;
  a.subject = sjis(kMixed);
  Terminal t;
  t.draw_ambiguous_wide();
  ASSERT_NO_FATAL_FAILURE(start_on_fifo(t, dir.path()));
  t.send("\x1b[1;2R\x1b[1;5R\r");
  ASSERT_TRUE(feed_fifo(dir / "news.fifo", log_text({a})));
  ASSERT_TRUE(t.wait_for([&] { return t.row(1) == "  fj.test"; })) << t.screen();  // the Enter typed after them
  ASSERT_TRUE(t.wait_quiet(100));
  EXPECT_EQ(t.row(2), "<00004> Taro <taro@exam  " + kMixed);
  t.send("qq");
  ASSERT_TRUE(t.wait_exit());
  EXPECT_EQ(t.exit_status(), 0);
}

TEST(AmbiguousWidthOtherLocales, NothingIsAsked) {
  ScratchDir dir;
  write_bytes(dir / "news.log", log_text({TestArticle{}}));
  for (const char* cfg : {"", "ambiguous = wide\r\n"}) {
    SCOPED_TRACE(cfg);
    install_zeb(dir.path(), cfg);
    Terminal t;
    t.draw_ambiguous_wide();
    t.start("exec ./zeb news.log", {"LC_ALL=C"}, dir.path());
    ASSERT_TRUE(t.wait_for_text("fj.test")) << t.screen();
    t.send("q");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.output().find("\x1b[6n"), std::string::npos);
    // The title's Shift-JIS bytes pass as they are.
    EXPECT_NE(t.output().find("  Newsgroup\x91I\x91\xF0"), std::string::npos);
  }
}

}  // namespace
