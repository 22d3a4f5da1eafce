// Replies when something fails: the disk under the PAD file, the editor, the
// terminal, or a signal that ends zeb. Whatever fails, the PAD file keeps its old
// bytes, the user's text survives on disk, and zeb ends, or goes back to the
// page, with the terminal put back.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/reply_fixture.h"
#include "tests/run_program.h"
#include "tests/shown_bytes.h"
#include "tests/sjis_text.h"

namespace {

namespace fs = std::filesystem;
using namespace reply_fixture;

// An editor that types the user's text, says it is editing, and then takes one
// more line from the terminal, as an editor takes keys: it ends when the user
// types the line, or when the terminal is gone.
const char* kWaitingEditor = R"(#!/bin/sh
cat user.txt >> "$1"
touch editing
if read line; then printf '%s\n' "$line" >> "$1"; fi
)";

// An editor that types the user's text and then does `then`.
std::string editor_that(const std::string& then) {
  return "#!/bin/sh\ncat user.txt >> \"$1\"\n" + then + "\n";
}

// What the reply file holds once the user has typed kUser, as it lies on disk.
const std::string kReplyWithText = crlf(kRplIn + kQuoted) + kUser;

// Ways zeb is left waiting: the keys that take it there from the pager.
struct Wait {
  const char* where;
  std::string keys;
  bool reply_kept;  // the editor has run: the reply file holds the user's text
};
const Wait kWaits[] = {
    {"the pager", "", false},
    {"the first question", "r", false},
    {"the second question", "ry", true},
};

class ReplyFaults : public ReplyTest {
 protected:
  // Waits until the keys have taken zeb where it waits.
  void go_to(const Wait& w) {
    if (w.keys.empty()) return;
    ASSERT_NO_FATAL_FAILURE(ask(w.keys.substr(0, 1)));
    if (w.keys.size() > 1) {
      ASSERT_NO_FATAL_FAILURE(answer_to_second_question(w.keys.substr(1)));
    }
  }

  // An end as "q" in the menu gives it: the terminal as it was, the screen clear
  // but for the row that names a reply file kept with text, and no index file left.
  void expect_normal_end(int status, bool reply_kept = false) {
    ASSERT_TRUE(t->wait_exit()) << t->screen();
    EXPECT_EQ(t->exit_status(), status);
    EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
    std::vector<std::string> kept;
    if (reply_kept) kept.push_back(kept_row("reply.txt"));
    EXPECT_EQ(rows_written(*t), kept) << t->screen();
    EXPECT_EQ(index_files_in(dir), "");
  }

  // The reply file as the user left it, or none when the editor never ran; the
  // PAD file as it was.
  void expect_texts_kept(bool reply_kept, const std::string& reply = kReplyWithText) {
    if (reply_kept) {
      EXPECT_EQ(file("reply.txt"), reply);
    } else {
      EXPECT_FALSE(exists("reply.txt"));
    }
    EXPECT_EQ(file("zeb.pad"), kOldPad);
  }
};

// 9,000 short lines: the reply file stays below the limit, the PAD file with its
// CR bytes and templates does not.
std::string long_text() {
  std::string text;
  for (int i = 0; i < 9000; ++i) text += "short line here\n";
  return text;
}

TEST_F(ReplyFaults, APadOnAFailingDiskKeepsItsOldBytesAndTheReply) {
  // 290 blocks, 148,480 bytes: 40 KB of old text and the 128 KB the PAD file
  // writes at a time go beyond it, so the write fails in the middle of the text.
  const std::string limit = "ulimit -f 290; ";
  std::string old_text;
  while (old_text.size() < 40960) old_text += "an old line of the PAD file\r\n";
  const std::string user = long_text();
  struct Case {
    const char* what;
    std::optional<std::string> pad;  // none: there is no PAD file
    std::string before_zeb;
    const char* link_to = nullptr;  // zeb.pad a symbolic link to this, which leads to a file
  } cases[] = {
      {"the PAD file ends at 0x1A", old_text + "\x1A", limit + "trap '' XFSZ; "},
      {"bytes after the 0x1A", old_text + "\x1A" "after the end\r\n", limit + "trap '' XFSZ; "},
      {"no 0x1A", old_text, limit + "trap '' XFSZ; "},
      {"no PAD file yet", std::nullopt, limit + "trap '' XFSZ; "},
      {"a full device", std::nullopt, "", "/dev/full"},
      // The limit's signal at its default would end zeb in the middle of the text.
      {"SIGXFSZ not ignored", old_text + "\x1A", limit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (c.pad) write_bytes(dir / "zeb.pad", *c.pad);
    if (c.link_to) fs::create_symlink(c.link_to, dir / "zeb.pad");
    write_bytes(dir / "user.txt", user);
    ASSERT_NO_FATAL_FAILURE(start(config(), c.before_zeb, editor_that("")));
    ASSERT_NO_FATAL_FAILURE(ask());
    ASSERT_NO_FATAL_FAILURE(answer_to_second_question("y"));
    t->send("y");
    ASSERT_TRUE(t->wait_exit(10000)) << t->screen();
    EXPECT_EQ(t->exit_status(), 1);
    EXPECT_EQ(rows_written(*t), std::vector<std::string>{kPadWriteFailed});
    EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
    EXPECT_TRUE(file("reply.txt") == crlf(kRplIn + kQuoted) + user) << "the reply file is not the user's text";
    if (c.pad) {
      EXPECT_TRUE(file("zeb.pad") == *c.pad) << "the PAD file changed";
    } else if (c.link_to) {
      EXPECT_EQ(fs::read_symlink(dir / "zeb.pad"), c.link_to);
    } else {
      EXPECT_FALSE(exists("zeb.pad"));
    }
  }
}

// The PAD file's path in a directory others may write: zeb writes the text only
// into a file it makes there itself, or one the user's own links lead to.
TEST_F(ReplyFaults, APadPathOthersMayHavePlantedIsRefused) {
  const bool root = running_as_root();
  const std::string appended = "old text\r\n" + crlf(kRplFwd + kRplIn + kQuoted + kUser + kRplBack);
  // In `shared`, sticky and open to all as /tmp is, or beside zeb; links, then
  // what zeb is to make of the reply.
  struct Link {
    const char* at;
    const char* to;
    bool nobodys;  // owned by another user
  };
  struct Case {
    const char* what;
    const char* padfile;
    std::vector<Link> links;
    bool refused;  // else target.pad, which holds kOldPad, gets the text
    bool shared_nobodys = false;  // `shared` owned by that other user
  } cases[] = {
      {"another user's link in a sticky directory", "shared/zeb.pad", {{"shared/zeb.pad", "../target.pad", true}},
       true},
      {"another user's link that leads nowhere", "shared/zeb.pad", {{"shared/zeb.pad", "../made.pad", true}}, true},
      {"another user's link further on", "zeb.pad",
       {{"zeb.pad", "shared/pad", false}, {"shared/pad", "../target.pad", true}}, true},
      {"the user's own link that leads nowhere", "zeb.pad", {{"zeb.pad", "made.pad", false}}, true},
      {"the user's own link in a sticky directory", "shared/zeb.pad", {{"shared/zeb.pad", "../target.pad", false}},
       false},
      {"the directory owner's link", "shared/zeb.pad", {{"shared/zeb.pad", "../target.pad", true}}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool needs_root = c.shared_nobodys || std::any_of(c.links.begin(), c.links.end(),
                                                            [](const Link& l) { return l.nobodys; });
    if (needs_root && !root) continue;  // only root gives a link to another user
    fresh();
    write_bytes(dir / "user.txt", kUser);
    fs::create_directory(dir / "shared");
    fs::permissions(dir / "shared", fs::perms::all | fs::perms::sticky_bit);
    if (c.shared_nobodys) {
      ASSERT_EQ(::chown((dir / "shared").c_str(), kNobody, kNobody), 0);
    }
    write_bytes(dir / "target.pad", kOldPad);
    for (const Link& l : c.links) {
      fs::create_symlink(l.to, dir / l.at);
      if (l.nobodys) {
        ASSERT_EQ(::lchown((dir / l.at).c_str(), kNobody, kNobody), 0);
      }
    }
    ASSERT_NO_FATAL_FAILURE(start(config("reply.txt", c.padfile), "", editor_that("")));
    ASSERT_NO_FATAL_FAILURE(ask());
    ASSERT_NO_FATAL_FAILURE(answer_to_second_question("y"));
    if (!c.refused) {
      ASSERT_NO_FATAL_FAILURE(answer_to_page("y"));
      EXPECT_EQ(file("target.pad"), appended);
      EXPECT_FALSE(exists("reply.txt"));
      continue;
    }
    t->send("y");
    ASSERT_TRUE(t->wait_exit()) << t->screen();
    EXPECT_EQ(t->exit_status(), 1);
    EXPECT_EQ(rows_written(*t), (std::vector<std::string>{kPadOpenFailed, kept_row("reply.txt")}));
    EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
    EXPECT_FALSE(exists("made.pad")) << "a PAD file was made through a link";
    EXPECT_EQ(file("target.pad"), kOldPad);
    EXPECT_EQ(file("reply.txt"), crlf(kRplIn + kQuoted) + kUser);
  }
}

// The disk under the reply file fills while zeb writes the opening and the
// quote: the editor never gets a reply cut short, nothing of it stays, the PAD
// file is as it was, and the page comes back after a word and a key.
TEST_F(ReplyFaults, AReplyFileTheDiskCannotTakeGoesNoFurther) {
  // 24 blocks, 12,288 bytes: an article of 300 lines is quoted in about 18 KB,
  // one of 3,000 in more than the 128 KB written at a time.
  const std::string limit = "ulimit -f 24; ";
  struct Case {
    const char* what;
    int more_lines;
    std::string before_zeb;
  } cases[] = {
      {"the quote fails as the file is closed", 300, limit + "trap '' XFSZ; "},
      {"the quote fails as it is written", 3000, limit + "trap '' XFSZ; "},
      // The limit's signal at its default would end zeb with the reply half made.
      {"SIGXFSZ not ignored", 300, limit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    write_bytes(dir / "zeb.pad", kOldPad);
    prepare();
    TestArticle long_one = article();
    for (int i = 0; i < c.more_lines; ++i) {
      long_one.body.push_back("a line of the long article that the reply file quotes, " + std::to_string(i));
    }
    write_bytes(dir / "news.log", log_text({long_one}));
    ASSERT_NO_FATAL_FAILURE(run(c.before_zeb + "exec ./zeb news.log"));
    ASSERT_NO_FATAL_FAILURE(ask());
    t->send("y");
    const std::string said = "返信ファイル reply.txt に書き込めません。空き容量を確かめてください。";
    ASSERT_TRUE(t->wait_for_text("何かキーを押してください。")) << t->screen();
    EXPECT_EQ(rows_written(*t), (std::vector<std::string>{said, "何かキーを押してください。"}));
    EXPECT_FALSE(exists("args.txt")) << "the editor ran";
    EXPECT_FALSE(exists("reply.txt"));
    ASSERT_NO_FATAL_FAILURE(answer_to_page("x"));
    EXPECT_EQ(file("zeb.pad"), kOldPad);
    t->send("\x1b");
    ASSERT_TRUE(t->wait_for_text("Taro <taro@exam  trains")) << t->screen();
    t->send("q");
    ASSERT_TRUE(t->wait_for_text("<1>")) << t->screen();
    t->send("q");
    expect_normal_end(0);
  }
}

TEST_F(ReplyFaults, APadThatCannotBeWrittenKeepsItsBytesAndTheReply) {
  // Root writes any file: zeb runs as nobody then, in a directory open to it.
  const bool root = running_as_root();
  const std::string runner = unprivileged_prefix();
  const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  struct Case {
    const char* what;
    const char* padfile;
    std::string then;  // what the editor does after the user's text
    std::vector<std::string> message;
  } cases[] = {
      {"a PAD file zeb may not write", "zeb.pad", "", {kPadOpenFailed, kept_row("reply.txt")}},
      {"no PAD file, in a directory zeb may not write", "box/zeb.pad", "",
       {kPadOpenFailed, kept_row("reply.txt")}},
      {"a reply file the editor left unreadable", "zeb.pad", "chmod 000 \"$1\"", {kPadWriteFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    fs::permissions(dir, fs::perms::all);
    write_bytes(dir / "zeb.pad", kOldPad);
    fs::create_directory(dir / "box");
    write_bytes(dir / "user.txt", kUser);
    if (!root) {
      fs::permissions(dir / "zeb.pad", read_only);
      fs::permissions(dir / "box", read_only | fs::perms::owner_exec | fs::perms::group_exec |
                                       fs::perms::others_exec);
    }
    ASSERT_NO_FATAL_FAILURE(start(config("reply.txt", c.padfile), "", editor_that(c.then), runner));
    ASSERT_NO_FATAL_FAILURE(ask());
    ASSERT_NO_FATAL_FAILURE(answer_to_second_question("y"));
    t->send("y");
    ASSERT_TRUE(t->wait_exit()) << t->screen();
    EXPECT_EQ(t->exit_status(), 1);
    EXPECT_EQ(rows_written(*t), c.message);
    EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
    if (exists("reply.txt")) fs::permissions(dir / "reply.txt", fs::perms::owner_read, fs::perm_options::add);
    expect_texts_kept(true);
    EXPECT_TRUE(fs::is_empty(dir / "box"));
  }
}

TEST_F(ReplyFaults, AnEditorThatFailsLeavesWhatTheReplyFileHolds) {
  struct Case {
    const char* what;
    std::string editor_setting;
    std::string editor;
    std::string arriving;  // what reaches the PAD file between the templates, LF ends
  } cases[] = {
      {"exits with status 3", "./ed", editor_that("exit 3"), kRplIn + kQuoted + kUser},
      {"killed by a signal", "./ed", editor_that("kill -KILL $$"), kRplIn + kQuoted + kUser},
      {"empties the reply file", "./ed", editor_that(": > \"$1\""), ""},
      {"saves a new file in its place", "./ed",
       editor_that("printf 'fresh\\n' > \"$1.new\"; mv \"$1.new\" \"$1\""), "fresh\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    write_bytes(dir / "zeb.pad", kOldPad);
    write_bytes(dir / "user.txt", kUser);
    ASSERT_NO_FATAL_FAILURE(start(config("reply.txt", "zeb.pad", c.editor_setting), "", c.editor));
    ASSERT_NO_FATAL_FAILURE(ask());
    ASSERT_NO_FATAL_FAILURE(answer_to_second_question("y"));
    ASSERT_NO_FATAL_FAILURE(answer_to_page("y"));
    EXPECT_EQ(file("zeb.pad"), "old text\r\n" + crlf(kRplFwd + c.arriving + kRplBack));
    EXPECT_FALSE(exists("reply.txt"));
    ASSERT_NO_FATAL_FAILURE(leave_from_pager());
    expect_normal_end(0);
  }
}

// The shell cannot run the editor at all: what it says stays on the screen, with
// zeb's line under it, until a key; only then comes the question, and the reply
// file holds what zeb wrote into it.
TEST_F(ReplyFaults, AnEditorThatCannotRunIsShownUntilAKey) {
  struct Case {
    const char* what;
    std::string editor_setting;
    std::string message;  // the shell's, on the first row
  } cases[] = {
      {"no such command", "./no-editor", "sh: 1: ./no-editor: not found"},
      {"not a program", "./plain", "sh: 1: ./plain: Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    write_bytes(dir / "zeb.pad", kOldPad);
    write_bytes(dir / "plain", "not a program\n");
    ASSERT_NO_FATAL_FAILURE(start(config("reply.txt", "zeb.pad", c.editor_setting)));
    ASSERT_NO_FATAL_FAILURE(ask());
    t->send("y");
    ASSERT_TRUE(t->wait_for_text(kEditorNotRun)) << t->screen();
    EXPECT_TRUE(t->wait_quiet(300));
    EXPECT_EQ(rows_written(*t), (std::vector<std::string>{c.message, kEditorNotRun}));
    ASSERT_NO_FATAL_FAILURE(answer_to_second_question("x"));
    ASSERT_NO_FATAL_FAILURE(answer_to_page("y"));
    EXPECT_EQ(file("zeb.pad"), "old text\r\n" + crlf(kRplFwd + kRplIn + kQuoted + kRplBack));
    ASSERT_NO_FATAL_FAILURE(leave_from_pager());
    expect_normal_end(0);
  }

  // A signal that ends zeb ends it in that wait too, the reply file kept.
  fresh();
  write_bytes(dir / "zeb.pad", kOldPad);
  ASSERT_NO_FATAL_FAILURE(start(config("reply.txt", "zeb.pad", "./no-editor")));
  ASSERT_NO_FATAL_FAILURE(ask());
  t->send("y");
  ASSERT_TRUE(t->wait_for_text(kEditorNotRun)) << t->screen();
  t->signal(SIGTERM);
  expect_normal_end(128 + SIGTERM, true);
  expect_texts_kept(true, crlf(kRplIn + kQuoted));
}

// zeb-edit gives up on a file without running the editor (it has said why) and
// notes so for zeb, as the stand-in here does given refuse.flag: the reply the
// user never saw goes no further, and with a word the page comes back. Only a
// note of this reply counts, and no such note names a file kept.
TEST_F(ReplyFaults, AReplyTheEditorNeverGotIsNotOffered) {
  const char* const refusing_editor = R"(#!/bin/sh
if [ -e refuse.flag ]; then
  printf 'unedited\0%s\0' "$(pwd -P)/$1" >&"${ZEB_KEPT_NOTES%%:*}"
  echo "$1" >> refused.txt
  exit 1
fi
cat user.txt >> "$1"
)";
  write_bytes(dir / "zeb.pad", kOldPad);
  write_bytes(dir / "user.txt", kUser);
  write_bytes(dir / "refuse.flag", "");
  ASSERT_NO_FATAL_FAILURE(start(config(), "", refusing_editor));
  ASSERT_NO_FATAL_FAILURE(ask());
  t->send("y");
  ASSERT_TRUE(t->wait_for_text("何かキーを押してください。")) << t->screen();
  EXPECT_EQ(rows_written(*t),
            (std::vector<std::string>{"返信ファイルはエディタで開かれませんでした。PADファイルには書き込みません。",
                                      "何かキーを押してください。"}));
  EXPECT_FALSE(exists("reply.txt"));
  ASSERT_NO_FATAL_FAILURE(answer_to_page("x"));
  EXPECT_EQ(file("zeb.pad"), kOldPad);

  // The PAD file given up on the same way, then a reply the editor gets.
  t->send("p");
  ASSERT_TRUE(t->wait_for([&] { return file("refused.txt") == "reply.txt\nzeb.pad\n" && rows() == page; }))
      << t->screen();
  fs::remove(dir / "refuse.flag");
  ASSERT_NO_FATAL_FAILURE(reply("r", "n", "y"));
  EXPECT_EQ(file("zeb.pad"), "old text\r\n" + crlf(kRplFwd + kRplIn + kUser + kRplBack));
  ASSERT_NO_FATAL_FAILURE(leave_from_pager());
  expect_normal_end(0);
}

TEST_F(ReplyFaults, CtrlCInTheEditorEndsOnlyTheEditor) {
  write_bytes(dir / "zeb.pad", kOldPad);
  write_bytes(dir / "user.txt", kUser);
  ASSERT_NO_FATAL_FAILURE(start(config(), "", kWaitingEditor));
  ASSERT_NO_FATAL_FAILURE(into_the_editor());
  t->send("\x03");
  ASSERT_TRUE(t->wait_for_text(kPadQuestion)) << t->screen();
  ASSERT_NO_FATAL_FAILURE(answer_to_page("y"));
  EXPECT_EQ(file("zeb.pad"), "old text\r\n" + crlf(kRplFwd + kRplIn + kQuoted + kUser + kRplBack));
  ASSERT_NO_FATAL_FAILURE(leave_from_pager());
  expect_normal_end(0);
}

TEST_F(ReplyFaults, ATerminatingSignalWhileAScreenWaits) {
  for (int sig : {SIGTERM, SIGHUP}) {
    for (const Wait& w : kWaits) {
      SCOPED_TRACE(std::string(w.where) + ", signal " + std::to_string(sig));
      fresh();
      write_bytes(dir / "zeb.pad", kOldPad);
      write_bytes(dir / "user.txt", kUser);
      ASSERT_NO_FATAL_FAILURE(start(config(), "", editor_that("")));
      ASSERT_NO_FATAL_FAILURE(go_to(w));
      t->signal(sig);
      expect_normal_end(128 + sig, w.reply_kept);
      expect_texts_kept(w.reply_kept);
    }
  }
}

// As a shell's `kill %1` signals zeb's whole process group: the editor, in a
// group of its own, gets the signal too and ends, and what it had saved stays.
TEST_F(ReplyFaults, ATerminatingSignalToTheEditorAndZeb) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    fresh();
    write_bytes(dir / "zeb.pad", kOldPad);
    write_bytes(dir / "user.txt", kUser);
    ASSERT_NO_FATAL_FAILURE(start(config(), "", kWaitingEditor));
    ASSERT_NO_FATAL_FAILURE(into_the_editor());
    ASSERT_EQ(kill(-t->pid(), sig), 0);
    expect_normal_end(128 + sig, true);
    expect_texts_kept(true);
  }
}

// Keys come from the terminal whatever standard input is: here the log itself,
// whose bytes must never be taken as keys. The editor reads its keys from the
// terminal too.
TEST_F(ReplyFaults, KeysAndTheEditorTakeTheTerminalWhileStandardInputIsTheLog) {
  write_bytes(dir / "zeb.pad", kOldPad);
  write_bytes(dir / "user.txt", kUser);
  prepare(config(), kWaitingEditor);
  // A log whose bytes, taken as keys, would open the group, the article and a reply:
  // the menu stays until keys are typed.
  write_bytes(dir / "news.log", "\r\rry\r\n" + log_text({article()}));
  ASSERT_NO_FATAL_FAILURE(run("exec ./zeb /dev/stdin < news.log"));
  ASSERT_NO_FATAL_FAILURE(into_the_editor());
  ASSERT_NO_FATAL_FAILURE(answer_to_second_question("typed at the terminal\r"));
  ASSERT_NO_FATAL_FAILURE(answer_to_page("y"));
  EXPECT_EQ(file("zeb.pad"),
            "old text\r\n" + crlf(kRplFwd + kRplIn + kQuoted + kUser + "typed at the terminal\n" + kRplBack));
  ASSERT_NO_FATAL_FAILURE(leave_from_pager());
  expect_normal_end(0);
}

// With no terminal at all the keys cannot be read: zeb says so where the first
// screen would come, and leaves nothing behind.
TEST_F(ReplyFaults, NoTerminalToReadKeysFrom) {
  write_bytes(dir / "news.log", log_text({article()}));
  ProgramRun run = run_program(ZEB_BINARY, {"news.log"}, "\r\rry", {}, {.no_terminal = true});
  EXPECT_EQ(run.status, 1);
  // "キーを読む端末がありません。端末から起動してください。"
  const std::string message = sjis("キーを読む端末がありません。端末から起動してください。\n");
  ASSERT_GE(run.output.size(), message.size());
  EXPECT_EQ(run.output.substr(run.output.size() - message.size()), message) << shown_bytes(run.output);
  EXPECT_EQ(run.output.find("\x1b[7m"), std::string::npos) << "a screen was drawn";
  // What is no terminal gets the program's lines alone, no screen cleared before the message.
  EXPECT_EQ(shown_bytes(run.output), shown_bytes("PELICOM Netnews LOG-Viewer 'ZEB' Version0.01\n" +
                                                 sjis("ログファイルを解析中です....\n") + message));
  EXPECT_EQ(index_files_in(dir), "");
}

// The terminal's window closed: zeb's reads and writes fail and SIGHUP comes;
// either ends it as "q" would, without a hang.
TEST_F(ReplyFaults, TheTerminalClosedWhereverZebWaits) {
  // keys: from the pager, or where to go from it.
  const Wait cases[] = {
      {"the menu", "menu", false},
      {"the article list", "list", false},
      {"the pager", "", false},
      {"the first question", "r", false},
      {"the second question", "ry", true},
      {"the editor", "editor", true},
  };
  for (const Wait& c : cases) {
    SCOPED_TRACE(c.where);
    fresh();
    write_bytes(dir / "zeb.pad", kOldPad);
    write_bytes(dir / "user.txt", kUser);
    ASSERT_NO_FATAL_FAILURE(start(config(), "", kWaitingEditor));
    if (c.keys == "menu" || c.keys == "list") {
      t->send("\x1b");
      ASSERT_TRUE(t->wait_for_text("<00008>")) << t->screen();
      if (c.keys == "menu") {
        t->send("\x1b");
        ASSERT_TRUE(t->wait_for_text("<1>")) << t->screen();
      }
    } else if (c.keys == "editor") {
      ASSERT_NO_FATAL_FAILURE(into_the_editor());
    } else if (!c.keys.empty()) {
      ASSERT_NO_FATAL_FAILURE(ask("r"));
      if (c.keys == "ry") {
        t->send("y");
        ASSERT_TRUE(t->wait_for([&] { return exists("editing"); }));
        ASSERT_NO_FATAL_FAILURE(answer_to_second_question("after\r"));
      }
    }
    t->hang_up();
    ASSERT_TRUE(t->wait_exit()) << "zeb did not end";
    EXPECT_TRUE(t->exit_status() == 0 || t->exit_status() == 128 + SIGHUP) << t->exit_status();
    EXPECT_EQ(index_files_in(dir), "");
    expect_texts_kept(c.reply_kept, c.keys == "ry" ? kReplyWithText + "after\n" : kReplyWithText);
  }
}

}  // namespace
