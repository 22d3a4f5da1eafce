// Replying in Japanese as a new user does: the default zeb.cfg, a UTF-8 terminal
// and the user's own editor, reached through zeb-edit from $VISUAL. The stand-in
// editor notes what it was given, which must be UTF-8 with LF line ends, and
// types Japanese; the PAD file must get it in Shift-JIS with CR LF.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/log_builder.h"
#include "tests/reply_fixture.h"
#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/shown_bytes.h"
#include "tests/sjis_text.h"
#include "tests/terminal.h"

namespace {

namespace fs = std::filesystem;
using reply_fixture::kEditorNotRun;
using reply_fixture::rows_written;

const char* const kStandIn = R"(#!/bin/sh
cp "$1" seen.txt
cat typed.txt >> "$1"
)";

// Kanji, half-width katakana, trail bytes 0x5C (表 ソ) and ①, a width-1 character.
const std::string kTyped = "了解です。表とソとｶﾀｶﾅと①も。\n";

class DefaultEditor : public testing::Test {
 protected:
  // zeb with the default settings on one Japanese article, opened in the pager; a
  // new directory and terminal each time.
  void start(const std::string& visual = "./ed", const std::vector<std::string>& more_body = {}) {
    t.reset();
    scratch.emplace();
    const fs::path dir = scratch->path();
    TestArticle a;
    a.number = 7;
    a.from = sjis("山田 花子 <hanako@example.jp>");
    a.subject = sjis("表示の件");
    a.extra_headers = {"Message-Id:   <7@example.jp>"};
    a.body = {sjis("表示がおかしいです。ｿﾌﾄは最新です。"), sjis("①の件も")};
    a.body.insert(a.body.end(), more_body.begin(), more_body.end());
    write_bytes(dir / "news.log", log_text({a}));
    write_bytes(dir / "ed", kStandIn);
    fs::permissions(dir / "ed", fs::perms::owner_all);
    write_bytes(dir / "typed.txt", kTyped);
    fs::create_directory(dir / "tmp");
    install_zeb(dir.string(), read_bytes(fs::path(ZEB_SOURCE_DIR) / "examples/zeb.cfg"));
    t = std::make_unique<Terminal>(24, 80);
    t->start("exec ./zeb news.log",
             {"LC_ALL=C.UTF-8", "VISUAL=" + visual, "TMPDIR=" + (dir / "tmp").string()}, dir.string());
    ASSERT_TRUE(t->wait_for_text("fj.test")) << t->screen();
    t->send("\r");
    ASSERT_TRUE(t->wait_for_text("表示の件")) << t->screen();
    t->send("\r");
    ASSERT_TRUE(t->wait_for_text("の件も")) << t->screen();  // ① takes one column and a blank
    page = rows();
  }

  std::vector<std::string> rows() const { return screen_rows(*t); }

  // The page drawn again after the editor, which began on a cleared screen: two
  // clears since the output had `since` bytes, and the page as before.
  void back_to_page(size_t since) {
    auto clears = [&] {
      int n = 0;
      for (size_t at = since; (at = t->output().find("\x1b[2J", at)) != std::string::npos; ++at) ++n;
      return n;
    };
    ASSERT_TRUE(t->wait_for([&] { return clears() >= 2 && rows() == page; })) << t->screen();
  }

  std::string file(const char* name) const { return read_bytes(scratch->path() / name); }
  bool exists(const char* name) const { return fs::exists(scratch->path() / name); }
  bool no_temporary_file() const { return fs::is_empty(scratch->path() / "tmp"); }

  std::optional<ScratchDir> scratch;
  std::unique_ptr<Terminal> t;
  std::vector<std::string> page;
};

TEST_F(DefaultEditor, AQuotedReplyReachesThePadFileInShiftJis) {
  ASSERT_NO_FATAL_FAILURE(start());
  const size_t before = t->output().size();
  t->send("r");
  ASSERT_TRUE(t->wait_for_text("引用しますか")) << t->screen();
  t->send("y");
  ASSERT_TRUE(t->wait_for_text("PADFILEに書込みますか")) << t->screen();
  t->send("y");
  ASSERT_NO_FATAL_FAILURE(back_to_page(before));

  const std::string reply =
      "山田 花子 <hanako@example.jp> さん\n"
      "fj.test の記事 <7@example.jp> で\n"
      "こう書かれていました。\n"
      "> 表示がおかしいです。ｿﾌﾄは最新です。\n"
      "> ①の件も\n";
  EXPECT_EQ(file("seen.txt"), reply);
  const std::string pad = "To: hanako@example.jp\nSubject: Re: 表示の件\nIn-Reply-To: <7@example.jp>\n\n" + reply +
                          kTyped + "\n#### ここまで: hanako@example.jp さんへの返信 ####\n\n";
  EXPECT_EQ(shown_bytes(file("zeb.pad")), shown_bytes(crlf(sjis(pad))));
  EXPECT_FALSE(exists("zeb_reply.txt"));
  EXPECT_TRUE(no_temporary_file());
}

TEST_F(DefaultEditor, POnAPadFileThatDoesNotExistYet) {
  ASSERT_NO_FATAL_FAILURE(start());
  const size_t before = t->output().size();
  t->send("p");
  ASSERT_NO_FATAL_FAILURE(back_to_page(before));
  EXPECT_EQ(file("seen.txt"), "");
  EXPECT_EQ(shown_bytes(file("zeb.pad")), shown_bytes(crlf(sjis(kTyped))));
  EXPECT_TRUE(no_temporary_file());
}

// An old article with bytes that CP932 leaves undefined (a vendor's character,
// 0x85 0x40, and a JIS X 0213 kanji, 0x88 0x9E): the quote reaches the editor
// with a private-use character for each, and the PAD file with the bytes as they
// were, the user's text after them; then `p` edits that PAD file, and what the
// user did not touch stays byte for byte.
TEST_F(DefaultEditor, BytesCp932LeavesUndefinedKeepTheReplyAndThePadFileEditable) {
  const std::string odd = "\x85\x40\x88\x9E";
  ASSERT_NO_FATAL_FAILURE(start("./ed", {"odd " + odd + " here"}));
  size_t before = t->output().size();
  t->send("r");
  ASSERT_TRUE(t->wait_for_text("引用しますか")) << t->screen();
  t->send("y");
  ASSERT_TRUE(t->wait_for_text("PADFILEに書込みますか")) << t->screen();
  t->send("y");
  ASSERT_NO_FATAL_FAILURE(back_to_page(before));
  EXPECT_TRUE(file("seen.txt").ends_with("> odd \xF3\xB8\x95\x80\xF3\xB8\xA2\x9E here\n"))
      << shown_bytes(file("seen.txt"));
  const std::string pad = file("zeb.pad");
  EXPECT_NE(pad.find("> odd " + odd + " here\r\n" + crlf(sjis(kTyped))), std::string::npos) << shown_bytes(pad);

  before = t->output().size();
  t->send("p");
  ASSERT_NO_FATAL_FAILURE(back_to_page(before));
  EXPECT_EQ(shown_bytes(file("zeb.pad")), shown_bytes(pad + crlf(sjis(kTyped))));
  EXPECT_TRUE(no_temporary_file());
}

// $VISUAL names nothing: zeb-edit's shell says so, and zeb keeps that on the
// screen until a key, then asks its question or draws the page again.
TEST_F(DefaultEditor, AnEditorThatDoesNotExistIsShownUntilAKey) {
  for (const char* key : {"r", "p"}) {
    SCOPED_TRACE(key);
    ASSERT_NO_FATAL_FAILURE(start("./no-editor"));
    const size_t before = t->output().size();
    t->send(key);
    if (std::string(key) == "r") {
      ASSERT_TRUE(t->wait_for_text("引用しますか")) << t->screen();
      t->send("y");
    }
    ASSERT_TRUE(t->wait_for_text(kEditorNotRun)) << t->screen();
    EXPECT_TRUE(t->wait_quiet(300));
    // The shell's message, however many rows the helper's path takes, then zeb's line.
    std::vector<std::string> shown = rows_written(*t);
    std::string message;
    for (size_t i = 0; i + 1 < shown.size(); ++i) message += shown[i];
    EXPECT_TRUE(message.ends_with("./no-editor: not found")) << t->screen();
    EXPECT_EQ(shown.back(), kEditorNotRun);
    EXPECT_EQ(t->row(1).find("sh: "), std::string::npos) << "zeb's own shell did not find zeb-edit";
    t->send("x");
    if (std::string(key) == "r") {
      // zeb-edit told zeb that the editor never had the reply: nothing is asked.
      ASSERT_TRUE(t->wait_for_text("返信ファイルはエディタで開かれませんでした")) << t->screen();
      EXPECT_EQ(t->screen().find("PADFILE"), std::string::npos) << t->screen();
      t->send("x");
    }
    ASSERT_NO_FATAL_FAILURE(back_to_page(before));
    EXPECT_FALSE(exists("zeb.pad"));
    t->send("\x1b");
    ASSERT_TRUE(t->wait_for_text("<00007>")) << t->screen();  // the article list
    t->send("q");
    ASSERT_TRUE(t->wait_for_text("<1>")) << t->screen();
    t->send("q");
    ASSERT_TRUE(t->wait_exit());
    EXPECT_EQ(t->exit_status(), 0);
  }
}

}  // namespace
