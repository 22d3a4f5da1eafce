// A reply file that holds text when a new reply begins, left by a reply that an
// end of the program broke off, is moved aside, never emptied, and zeb names it
// when it ends; so too what zeb-edit keeps aside while it edits a reply or the
// PAD file.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/log_builder.h"
#include "tests/reply_fixture.h"
#include "tests/run_program.h"
#include "tests/shown_bytes.h"
#include "tests/sjis_text.h"
#include "tests/terminal.h"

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
    ASSERT_NO_FATAL_FAILURE(leave_from_pager());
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
      {"an empty leftover is replaced, never moved aside", {""}, ""},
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

// The rows that name what zeb-edit kept: "元の文字のままの返信の文章は FILE に残っています"
// for its exact copy, "編集中の返信の文章は FILE に残っています" for what the editor left.
std::string exact_copy_row(const std::string& path) { return "元の文字のままの返信の文章は " + path + " に残っています"; }
std::string left_by_editor_row(const std::string& path) { return "編集中の返信の文章は " + path + " に残っています"; }

// What zeb-edit kept beside the reply file in a run whose end nobody read (its
// window closed while the editor ran) is found as the next reply starts, and
// named at the end: the user's own exact copies and directories of what the
// editor left that hold anything, under the names mktemp gives them.
TEST_F(KeptReplies, WhatZebEditKeptInARunNobodySawIsNamedAtTheNextReply) {
  fs::create_directory(dir / "reply.txt.k3J9aZ");
  write_bytes(dir / "reply.txt.k3J9aZ/.reply.txt.swp", "unsaved\n");
  write_bytes(dir / "reply.txt.Xq3aZ9", "the exact text\n");
  fs::create_directory(dir / "reply.txt.Empty1");
  write_bytes(dir / "reply.txt.Empty2", "");
  fs::create_symlink("reply.txt.Xq3aZ9", dir / "reply.txt.Link01");
  for (const char* other_form : {"reply.txt.Longer7", "reply.txt.Short", "reply.txt.ab-cd1", "other.txt.Ab12Cd"}) {
    write_bytes(dir / other_form, "text\n");
  }
  if (running_as_root()) {
    write_bytes(dir / "reply.txt.Nobody", "another user's\n");
    ASSERT_EQ(::chown((dir / "reply.txt.Nobody").c_str(), kNobody, kNobody), 0);
  }
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(reply_and_leave());
  EXPECT_EQ(file("zeb.pad"), kNewPad);
  EXPECT_EQ(rows_written(*t),
            (std::vector<std::string>{exact_copy_row("reply.txt.Xq3aZ9"), left_by_editor_row("reply.txt.k3J9aZ")}));
}

// zeb-edit between zeb and the user's editor, a stand-in that notes zeb-edit's
// process in zeb-edit.pid, types user.txt at the end of its copy and, given
// leave.flag, leaves a swap file beside it as a vim that never saved would.
const char* const kUsersEditor = R"(#!/bin/sh
for f; do :; done
echo $PPID > zeb-edit.pid
if [ -e user.txt ]; then cat user.txt >> "$f"; fi
if [ -e leave.flag ]; then echo unsaved > "${f%/*}/.${f##*/}.swp"; fi
exit 0
)";

class KeptByZebEdit : public KeptReplies {
 protected:
  void start_with_zeb_edit(const std::string& padfile = "zeb.pad") {
    fs::create_directory(dir / "tmp");
    ASSERT_NO_FATAL_FAILURE(start(config("reply.txt", padfile, "zeb-edit"),
                                  "VISUAL=./ed TMPDIR='" + (dir / "tmp").string() + "' ", kUsersEditor));
  }
  // zeb-edit's message, then Enter.
  void read_message(const std::string& text) {
    ASSERT_TRUE(t->wait_for_text(text)) << t->screen();
    ASSERT_TRUE(t->wait_for_text("Press Enter to go on.")) << t->screen();
    t->send("\r");
  }
  // A reply whose editor gets text that Shift-JIS cannot hold (user.txt): the
  // first question answered with `quote`, the user declines to edit the text
  // again, zeb-edit keeps it, and the second question waits.
  void keep_what_shift_jis_cannot_hold(const std::string& quote) {
    ASSERT_NO_FATAL_FAILURE(ask());
    t->send(quote);
    ASSERT_TRUE(t->wait_for_text("Edit again? [Y/n]")) << t->screen();
    t->send("n\r");
    ASSERT_NO_FATAL_FAILURE(read_message("as you wrote it is kept in"));
    ASSERT_NO_FATAL_FAILURE(answer_to_second_question(""));
  }
  // The names beside the reply file (or in `in`) that begin with `prefix`.
  std::vector<std::string> beside(const std::string& prefix, const fs::path& in = {}) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(in.empty() ? dir : in)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(prefix)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  bool no_copy_left() const {
    for (const auto& entry : fs::directory_iterator(dir / "tmp")) {
      if (entry.path().filename().string().starts_with("zeb-edit.")) return false;
    }
    return true;
  }
};

// The user declines to edit away an emoji: the PAD file gets the reply with 〓 in
// its place, never the template alone, and zeb names the exact text at its end,
// unless the user has emptied that file by then.
TEST_F(KeptByZebEdit, TextShiftJisCannotHoldReachesThePadFileMarkedAndIsNamedAtTheEnd) {
  for (bool emptied : {false, true}) {
    SCOPED_TRACE(emptied ? "the copy emptied before the end" : "the copy as zeb-edit kept it");
    fresh();
    write_bytes(dir / "user.txt", "了解 😀\n");
    ASSERT_NO_FATAL_FAILURE(start_with_zeb_edit());
    ASSERT_NO_FATAL_FAILURE(keep_what_shift_jis_cannot_hold("y"));
    ASSERT_NO_FATAL_FAILURE(answer_to_page("y"));
    EXPECT_EQ(shown_bytes(file("zeb.pad")),
              shown_bytes(crlf(kRplFwd + kRplIn + kQuoted) + sjis("了解 〓\r\n") + crlf(kRplBack)));
    EXPECT_FALSE(exists("reply.txt"));

    const std::vector<std::string> kept = beside("reply.txt.");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(file(kept[0].c_str()), kRplIn + kQuoted + "了解 😀\n");
    if (emptied) write_bytes(dir / kept[0], "");
    ASSERT_NO_FATAL_FAILURE(leave_from_pager());
    EXPECT_EQ(rows_written(*t), emptied ? std::vector<std::string>{} : std::vector<std::string>{exact_copy_row(kept[0])});
    EXPECT_TRUE(no_copy_left());
  }
}

// Where nothing can be put beside the file (its directory is gone here; one
// that may not be written does the same), what the editor left stays in
// zeb-edit's copy's directory, noted there. A SIGTERM while zeb-edit's message
// waits for Enter makes it keep what the editor left once more, and note the
// same file again: zeb names it once.
TEST_F(KeptByZebEdit, AFileNotedTwiceIsNamedOnce) {
  write_bytes(dir / "leave.flag", "");
  ASSERT_NO_FATAL_FAILURE(start_with_zeb_edit("gone/zeb.pad"));
  t->send("p");
  ASSERT_TRUE(t->wait_for_text("Press Enter to go on.")) << t->screen();
  const pid_t zeb_edit = static_cast<pid_t>(std::stol(file("zeb-edit.pid")));
  ASSERT_EQ(::kill(zeb_edit, SIGTERM), 0);
  ASSERT_TRUE(t->wait_for([&] { return rows() == page; })) << t->screen();
  const std::string said = "the editor left .zeb.pad.swp in its copy's directory";
  const std::string& output = t->output();
  EXPECT_NE(output.find(said, output.find(said) + 1), std::string::npos) << "zeb-edit kept it but once";
  const std::vector<std::string> copies = beside("zeb-edit.", dir / "tmp");
  ASSERT_EQ(copies.size(), 1u);
  const std::string left = "tmp/" + copies[0] + "/edit/.zeb.pad.swp";
  EXPECT_EQ(file(left.c_str()), "unsaved\n");

  ASSERT_NO_FATAL_FAILURE(leave_from_pager());
  EXPECT_EQ(rows_written(*t), std::vector<std::string>{left_by_editor_row(left)});
}

// What zeb-edit keeps in one reply is found beside the reply file as the next
// reply starts: it is named once, as zeb-edit noted it, the directory of what
// the editor left by the file in it.
TEST_F(KeptByZebEdit, WhatZebEditKeptInThisRunIsNamedOnceWhenFoundAgain) {
  write_bytes(dir / "leave.flag", "");
  write_bytes(dir / "user.txt", "😀\n");
  ASSERT_NO_FATAL_FAILURE(start_with_zeb_edit());
  ASSERT_NO_FATAL_FAILURE(ask());
  t->send("y");
  ASSERT_TRUE(t->wait_for_text("Edit again? [Y/n]")) << t->screen();
  t->send("n\r");
  ASSERT_NO_FATAL_FAILURE(read_message("in its copy's directory"));
  ASSERT_NO_FATAL_FAILURE(answer_to_second_question(""));
  ASSERT_NO_FATAL_FAILURE(answer_to_page("n"));
  fs::remove(dir / "leave.flag");
  fs::remove(dir / "user.txt");
  ASSERT_NO_FATAL_FAILURE(reply("r", "n", "n"));
  std::vector<std::string> kept = beside("reply.txt.");
  ASSERT_EQ(kept.size(), 2u);
  // The directory is the one of the two that holds the swap file.
  if (!fs::is_directory(dir / kept[0])) std::swap(kept[0], kept[1]);
  ASSERT_NO_FATAL_FAILURE(leave_from_pager());
  EXPECT_EQ(rows_written(*t), (std::vector<std::string>{exact_copy_row(kept[1]),
                                                        left_by_editor_row(kept[0] + "/.reply.txt.swp")}));
}

// zeb names a kept file from the directory it runs in: by the rest of its path
// when it lies below, whole when it lies elsewhere, also in a directory whose
// name begins with this one's.
TEST_F(KeptByZebEdit, AKeptFileIsNamedFromTheDirectoryZebRunsIn) {
  struct Case {
    const char* what;
    std::string reply_dir;  // zeb runs in news
    bool named_whole;
  } cases[] = {
      {"in that directory", "news", false},
      {"below it", "news/sub", false},
      {"in a directory beside it whose name begins with its name", "news2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    const fs::path here = fs::canonical(dir) / "news";
    const fs::path reply_dir = fs::canonical(dir) / c.reply_dir;
    for (const fs::path& made : {here, reply_dir, dir / "tmp"}) fs::create_directories(made);
    write_bytes(here / "user.txt", "😀\n");
    prepare(config((reply_dir / "reply.txt").string(), "zeb.pad", "zeb-edit"), kUsersEditor);
    ASSERT_NO_FATAL_FAILURE(
        run("cd news && VISUAL=../ed TMPDIR='" + (dir / "tmp").string() + "' exec ../zeb ../news.log"));
    ASSERT_NO_FATAL_FAILURE(keep_what_shift_jis_cannot_hold("y"));
    ASSERT_NO_FATAL_FAILURE(answer_to_page("n"));
    const std::vector<std::string> kept = beside("reply.txt.", reply_dir);
    ASSERT_EQ(kept.size(), 1u);

    ASSERT_NO_FATAL_FAILURE(leave_from_pager());
    const fs::path kept_path = reply_dir / kept[0];
    const std::string named = c.named_whole ? kept_path.string() : kept_path.lexically_relative(here).string();
    // A whole path may run on to the next row.
    std::string said;
    for (const std::string& row : rows_written(*t)) said += row;
    EXPECT_EQ(said, exact_copy_row(named));
  }
}

// `p`: the PAD file in the editor, which leaves its swap file behind; and both
// kinds of kept file, with a reply file moved aside, in one end's words.
TEST_F(KeptByZebEdit, WhatTheEditorLeavesIsNamedAtTheEndWithEveryOtherKeptFile) {
  write_bytes(dir / "reply.txt", "an old reply\r\n");
  write_bytes(dir / "leave.flag", "");
  ASSERT_NO_FATAL_FAILURE(start_with_zeb_edit());
  t->send("p");
  ASSERT_NO_FATAL_FAILURE(read_message("in its copy's directory"));
  ASSERT_TRUE(t->wait_for([&] { return rows() == page; })) << t->screen();
  std::vector<std::string> left = beside("zeb.pad.");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(file((left[0] + "/.zeb.pad.swp").c_str()), "unsaved\n");
  EXPECT_FALSE(exists("zeb.pad"));

  fs::remove(dir / "leave.flag");
  write_bytes(dir / "user.txt", "😀\n");
  ASSERT_NO_FATAL_FAILURE(keep_what_shift_jis_cannot_hold("n"));
  ASSERT_NO_FATAL_FAILURE(answer_to_page("n"));
  std::vector<std::string> kept = beside("reply.txt.");
  std::erase(kept, "reply.txt.1");
  ASSERT_EQ(kept.size(), 1u);

  ASSERT_NO_FATAL_FAILURE(leave_from_pager());
  EXPECT_EQ(rows_written(*t), (std::vector<std::string>{kept_row("reply.txt.1"), left_by_editor_row(left[0] + "/.zeb.pad.swp"),
                                                        exact_copy_row(kept[0])}));
  EXPECT_TRUE(no_copy_left());
  EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "zeb's notes were not removed";
}

}  // namespace
