// What the reply tests share: zeb on a one-article log in a pseudo-terminal, a
// stand-in editor, the settings that name the reply and PAD files, and the texts
// the templates and the quote writer make of the article.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/index_files.h"
#include "tests/log_builder.h"
#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/terminal.h"

namespace reply_fixture {

namespace fs = std::filesystem;

inline std::string config(const std::string& tempfile = "reply.txt", const std::string& padfile = "zeb.pad",
                          const std::string& editor = "./ed") {
  return "editor = " + editor + "\n"
         "padfile = " + padfile + "\n"
         "tempfile = " + tempfile + "\n" +
         R"(quote = "> "
fol_in = "FOL_IN $N $G\n"
fol_fwd = "FOL_FWD $G\n"
fol_back = "FOL_BACK $M\n"
rpl_in = "RPL_IN $A\n"
rpl_fwd = "RPL_FWD $S\n"
rpl_back = "RPL_BACK $N\n"
)";
}

// Notes the file it was given and what that held, then does what the test asked:
// types user.txt at the end, or throws the file away.
inline const char* const kEditor = R"(#!/bin/sh
printf '%s\n' "$1" >> args.txt
cp "$1" seen.txt
if [ -e user.txt ]; then cat user.txt >> "$1"; fi
if [ -e remove.flag ]; then rm -f "$1"; fi
exit 0
)";

inline TestArticle article() {
  TestArticle a;
  a.number = 42;
  a.group = "fj.test";
  a.from = "Taro <taro@example.jp>";
  a.subject = "trains 100%";
  a.extra_headers = {"Message-Id:   <m42@example.jp>"};
  a.body = {"first line", "second line", "100% %d"};
  return a;
}

// The article's texts as the templates and the quote writer give them, LF ends.
inline const std::string kQuoted = "> first line\n> second line\n> 100% %d\n";
inline const std::string kRplIn = "RPL_IN taro@example.jp\n";
inline const std::string kRplFwd = "RPL_FWD trains 100%\n";
inline const std::string kRplBack = "RPL_BACK 42\n";
inline const std::string kFolIn = "FOL_IN 42 fj.test\n";
inline const std::string kFolFwd = "FOL_FWD fj.test\n";
inline const std::string kFolBack = "FOL_BACK <m42@example.jp>\n";

// The screen shows UTF-8: "　引用しますか？" and "PADFILEに書込みますか？".
inline const std::string kQuoteQuestion =
    "\xE3\x80\x80\xE5\xBC\x95\xE7\x94\xA8\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F";
inline const std::string kPadQuestion =
    "PADFILE\xE3\x81\xAB\xE6\x9B\xB8\xE8\xBE\xBC\xE3\x81\xBF\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F";

// What the user types in the editor, and the PAD file before a case, closed by
// a 0x1A byte.
inline const std::string kUser = "my answer\n";
inline const std::string kOldPad = "old text\r\n\x1A";

inline std::string s(size_t n, char c = 'a') { return std::string(n, c); }

class ReplyTest : public testing::Test {
 protected:
  void SetUp() override { fresh(); }

  // A new directory for a case of its own, the zeb of the case before gone.
  void fresh() {
    t.reset();
    scratch.emplace();
    dir = scratch->path();
  }

  // Runs zeb on the one-article log and opens the article in the pager. `runner`
  // stands between the shell's exec and zeb (another user, for instance).
  void start(const std::string& cfg = config(), const std::string& before_zeb = "",
             const std::string& editor = kEditor, const std::string& runner = "") {
    prepare(cfg, editor);
    run(before_zeb + "exec " + runner + "./zeb news.log");
  }

  // The log, the editor and zeb with its settings, in the directory.
  void prepare(const std::string& cfg = config(), const std::string& editor = kEditor) {
    write_bytes(dir / "news.log", log_text({article()}));
    write_bytes(dir / "ed", editor);
    fs::permissions(dir / "ed", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    install_zeb(dir.string(), cfg);
  }

  // Runs the command line in a new terminal and goes on to the article's page.
  void run(const std::string& command_line) {
    t = std::make_unique<Terminal>(24, 80);
    t->start(command_line, {"LC_ALL=C.UTF-8"}, dir.string());
    ASSERT_TRUE(t->wait_for_text("fj.test")) << t->screen();
    t->send("\r");
    ASSERT_TRUE(t->wait_for_text("trains 100%")) << t->screen();
    t->send("\r");
    ASSERT_TRUE(t->wait_for([&] { return t->row(9) == "100% %d"; })) << t->screen();
    page = rows();
    ASSERT_EQ(page[1], "=== <42> fj.test, 95/01/02 00:00:00");
  }

  std::vector<std::string> rows() const { return screen_rows(*t); }

  // A key of the pager that asks the first question; back once the dialog is
  // drawn to its end, the cursor left below it.
  void ask(const std::string& key = "r") {
    t->send(key);
    ASSERT_TRUE(t->wait_for([&] {
      return t->row(9).find(kQuoteQuestion) != std::string::npos &&
             t->row(10).find("[YES]") != std::string::npos && t->cursor() == Terminal::Position{11, 1};
    })) << t->screen();
  }
  // YES to the first question, and on until the editor, which touches `editing`
  // once it has typed the user's text, has the reply file.
  void into_the_editor() {
    ASSERT_NO_FATAL_FAILURE(ask());
    t->send("y");
    ASSERT_TRUE(t->wait_for([&] { return exists("editing"); })) << t->screen();
  }
  void answer_to_second_question(const std::string& keys) {
    t->send(keys);
    ASSERT_TRUE(t->wait_for_text(kPadQuestion)) << t->screen();
  }
  // The pager draws the same page again once the composer is done.
  void answer_to_page(const std::string& keys) {
    t->send(keys);
    ASSERT_TRUE(t->wait_for([&] { return rows() == page; })) << t->screen();
  }
  // A whole reply: the answers to both questions.
  void reply(const std::string& key, const std::string& first, const std::string& second) {
    ASSERT_NO_FATAL_FAILURE(ask(key));
    ASSERT_NO_FATAL_FAILURE(answer_to_second_question(first));
    ASSERT_NO_FATAL_FAILURE(answer_to_page(second));
  }

  // From the pager back through the list to the menu, which `q` then ends as
  // it always does: status 0, the terminal as it was.
  void leave_from_pager() {
    t->send("\x1b");
    ASSERT_TRUE(t->wait_for_text("<00008>")) << t->screen();
    t->send("q");
    ASSERT_TRUE(t->wait_for_text("<1>")) << t->screen();
    t->send("q");
    ASSERT_TRUE(t->wait_exit()) << t->screen();
    EXPECT_EQ(t->exit_status(), 0);
    EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
  }

  std::string file(const char* name) const { return read_bytes(dir / name); }
  bool exists(const char* name) const { return fs::exists(dir / name); }

  std::optional<ScratchDir> scratch;
  fs::path dir;
  std::unique_ptr<Terminal> t;
  std::vector<std::string> page;  // the pager's page before the composer ran
};

// The rows that hold anything: after a fatal end, its message alone.
inline std::vector<std::string> rows_written(const Terminal& t) {
  std::vector<std::string> written;
  for (int r = 1; r <= t.rows(); ++r) {
    if (!t.row(r).empty()) written.push_back(t.row(r));
  }
  return written;
}

// "返信の文章は FILE に残っています": the row that names a kept reply file.
inline std::string kept_row(const std::string& path) {
  return "\xE8\xBF\x94\xE4\xBF\xA1\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x81\xAF " + path +
         " \xE3\x81\xAB\xE6\xAE\x8B\xE3\x81\xA3\xE3\x81\xA6\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x99";
}

// Under the shell's message when it could not run the editor:
// "エディタを起動できませんでした。何かキーを押してください。"
inline const std::string kEditorNotRun =
    "\xE3\x82\xA8\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xBF\xE3\x82\x92\xE8\xB5\xB7\xE5\x8B\x95\xE3\x81\xA7"
    "\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x81\xA7\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82"
    "\xE4\xBD\x95\xE3\x81\x8B\xE3\x82\xAD\xE3\x83\xBC\xE3\x82\x92\xE6\x8A\xBC\xE3\x81\x97\xE3\x81\xA6"
    "\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84\xE3\x80\x82";

// The fatal messages as the screen shows them.
// "PADファイルに書き込めませんでした。返信の文章は reply.txt に残っています"
inline const std::string kPadWriteFailed =
    "PAD\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\xAB\xE6\x9B\xB8\xE3\x81\x8D\xE8\xBE\xBC"
    "\xE3\x82\x81\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x81\xA7\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82"
    "\xE8\xBF\x94\xE4\xBF\xA1\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x81\xAF reply.txt "
    "\xE3\x81\xAB\xE6\xAE\x8B\xE3\x81\xA3\xE3\x81\xA6\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x99";
// "PADファイルがオープンできません"
inline const std::string kPadOpenFailed =
    "PAD\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\x8C\xE3\x82\xAA\xE3\x83\xBC\xE3\x83"
    "\x97\xE3\x83\xB3\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93";

}  // namespace reply_fixture
