// What zeb finds where it expects a plain file of its own: a symbolic link, a
// FIFO, another user's file at the reply file's path, before the reply or after
// the editor, and a FIFO or a device as its settings file. zeb never writes or
// reads through a link there, never waits on a FIFO, and never puts the user's
// text into a file someone else made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/fifo_log.h"
#include "tests/index_files.h"
#include "tests/reply_fixture.h"
#include "tests/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace reply_fixture;

// The PAD file after a reply with kUser, YES to both questions.
const std::string kPad = crlf(kRplFwd + kRplIn + kQuoted + kUser + kRplBack);
const std::string kReplyOpenFailed = "テンポラリーファイルがオープンできません";

class NotPlainFiles : public ReplyTest {
 protected:
  // zeb ends at once with the reply file's message, the editor never run.
  void expect_refused() {
    ASSERT_TRUE(t->wait_exit()) << t->screen();
    EXPECT_EQ(t->exit_status(), 1);
    EXPECT_EQ(rows_written(*t), std::vector<std::string>{kReplyOpenFailed});
    EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
    EXPECT_FALSE(exists("args.txt")) << "the editor ran";
  }
};

// A link is moved aside as it stands, whatever it leads to, and the reply goes
// into a file zeb makes: where the link leads is never made, filled or opened.
TEST_F(NotPlainFiles, ALinkAtTheReplyFileIsMovedAsideNeverWrittenThrough) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make_target;  // none: the link leads nowhere
    bool named;  // what it leads to holds text, so zeb names it at its end
  } cases[] = {
      {"a link that leads nowhere", nullptr, false},
      {"a link to an empty file", [](const fs::path& p) { write_bytes(p, ""); }, false},
      {"a link to a file with text", [](const fs::path& p) { write_bytes(p, "older text\r\n"); }, true},
      {"a link to a FIFO", make_fifo, false},
      {"a link to a directory", [](const fs::path& p) { fs::create_directory(p); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (c.make_target) c.make_target(dir / "target");
    fs::create_symlink("target", dir / "reply.txt");
    const bool fifo = c.make_target && fs::is_fifo(dir / "target");
    const std::string before = fs::is_regular_file(dir / "target") ? file("target") : "";
    write_bytes(dir / "user.txt", kUser);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(reply("r", "y", "y"));
    EXPECT_EQ(file("zeb.pad"), kPad);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "reply.txt")));
    ASSERT_TRUE(fs::is_symlink(dir / "reply.txt.1"));
    EXPECT_EQ(fs::read_symlink(dir / "reply.txt.1"), "target");
    if (!c.make_target) {
      EXPECT_FALSE(exists("target"));
    } else if (fifo) {
      EXPECT_TRUE(fs::is_fifo(dir / "target"));
    } else if (fs::is_regular_file(dir / "target")) {
      EXPECT_EQ(file("target"), before);
    }
    ASSERT_NO_FATAL_FAILURE(leave_from_pager());
    std::vector<std::string> named;
    if (c.named) named.push_back(kept_row("reply.txt.1"));
    EXPECT_EQ(rows_written(*t), named) << t->screen();
  }
}

// What zeb can neither take as its reply file nor move aside stays as it was,
// and the reply does not start.
TEST_F(NotPlainFiles, WhatCannotBeTheReplyFileKeepsTheReplyFromStarting) {
  const bool root = running_as_root();
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    bool as_another_user;  // made by root, zeb run as the unprivileged user
  } cases[] = {
      {"a FIFO", make_fifo, false},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, false},
      // Sticky as /tmp is, so that zeb may neither move nor delete it.
      {"another user's empty file open to all",
       [](const fs::path& p) {
         write_bytes(p, "");
         fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.as_another_user && !root) continue;  // only root can make another user's file
    fresh();
    c.make(dir / "reply.txt");
    const fs::file_status before = fs::symlink_status(dir / "reply.txt");
    std::string runner;
    if (c.as_another_user) {
      fs::permissions(dir, fs::perms::all | fs::perms::sticky_bit);
      runner = unprivileged_prefix();
    }
    ASSERT_NO_FATAL_FAILURE(start(config(), "", kEditor, runner));
    ASSERT_NO_FATAL_FAILURE(ask());
    t->send("y");
    ASSERT_NO_FATAL_FAILURE(expect_refused());
    EXPECT_EQ(fs::symlink_status(dir / "reply.txt").type(), before.type());
    if (fs::is_regular_file(before)) {
      EXPECT_EQ(file("reply.txt"), "");
    }
  }
}

// In a directory open to all without the sticky bit, another user's empty file
// at the path is deleted and the reply goes into zeb's own: what the other user
// holds open of theirs never sees the text.
TEST_F(NotPlainFiles, AnotherUsersEmptyFileNeverGetsTheText) {
  if (!running_as_root()) GTEST_SKIP() << "only root can make another user's file";
  fs::permissions(dir, fs::perms::all);
  write_bytes(dir / "reply.txt", "");
  fs::permissions(dir / "reply.txt", fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                         ~fs::perms::others_exec);
  const int theirs = ::open((dir / "reply.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(theirs, 0);
  write_bytes(dir / "user.txt", kUser);
  ASSERT_NO_FATAL_FAILURE(start(config(), "", kEditor, unprivileged_prefix()));
  ASSERT_NO_FATAL_FAILURE(reply("r", "y", "y"));
  EXPECT_EQ(file("zeb.pad"), kPad);
  EXPECT_EQ(file("seen.txt"), crlf(kRplIn + kQuoted)) << "the editor was not given zeb's reply file";
  char byte;
  EXPECT_EQ(::pread(theirs, &byte, 1, 0), 0) << "text went into the other user's file";
  ::close(theirs);
  ASSERT_NO_FATAL_FAILURE(leave_from_pager());
}

// After the editor the reply file is read back only as a plain file: a link put
// in its place is not read through, a FIFO not waited on; the PAD file stays as
// it was and zeb ends naming the path. Thrown away (NO), the link goes as a link.
TEST_F(NotPlainFiles, AReplyFileReplacedDuringTheEditorIsNotReadThroughALink) {
  const std::string old_pad = "old text\r\n";
  struct Case {
    const char* what;
    std::string replace;  // what the editor does to the reply file after the text
    std::string answer;   // to the second question
  } cases[] = {
      {"a link, YES", "rm \"$1\"; ln -s secret.txt \"$1\"", "y"},
      {"a FIFO, YES", "rm \"$1\"; mkfifo \"$1\"", "y"},
      {"a link, NO", "rm \"$1\"; ln -s secret.txt \"$1\"", "n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    write_bytes(dir / "zeb.pad", old_pad);
    write_bytes(dir / "secret.txt", "not for the PAD file\r\n");
    write_bytes(dir / "user.txt", kUser);
    ASSERT_NO_FATAL_FAILURE(start(config(), "", "#!/bin/sh\ncat user.txt >> \"$1\"\n" + c.replace + "\n"));
    ASSERT_NO_FATAL_FAILURE(ask());
    ASSERT_NO_FATAL_FAILURE(answer_to_second_question("y"));
    const bool link = fs::is_symlink(dir / "reply.txt");
    if (c.answer == "y") {
      t->send(c.answer);
      ASSERT_TRUE(t->wait_exit()) << t->screen();
      EXPECT_EQ(t->exit_status(), 1);
      EXPECT_EQ(rows_written(*t), std::vector<std::string>{kPadWriteFailed});
      EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
      EXPECT_TRUE(link ? fs::is_symlink(dir / "reply.txt") : fs::is_fifo(dir / "reply.txt"))
          << "what stands at the path was not kept";
    } else {
      ASSERT_NO_FATAL_FAILURE(answer_to_page(c.answer));
      EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "reply.txt")));
      ASSERT_NO_FATAL_FAILURE(leave_from_pager());
    }
    EXPECT_EQ(file("zeb.pad"), old_pad);
    EXPECT_EQ(file("secret.txt"), "not for the PAD file\r\n");
  }
}

// A FIFO as the PAD file holds nothing up: its open never waits for a reader, it
// takes no append at a place, and so the reply is kept and named as on a full
// disk. (A device is written as it takes writes: /dev/full fails them too.)
TEST_F(NotPlainFiles, AFifoAsThePadFileKeepsTheReply) {
  make_fifo(dir / "zeb.pad");
  write_bytes(dir / "user.txt", kUser);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(ask());
  ASSERT_NO_FATAL_FAILURE(answer_to_second_question("y"));
  t->send("y");
  ASSERT_TRUE(t->wait_exit()) << t->screen();
  EXPECT_EQ(t->exit_status(), 1);
  EXPECT_EQ(rows_written(*t), std::vector<std::string>{kPadWriteFailed});
  EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
  EXPECT_EQ(file("reply.txt"), crlf(kRplIn + kQuoted) + kUser);
  EXPECT_TRUE(fs::is_fifo(dir / "zeb.pad"));
}

// A settings file that is no plain file counts as none: zeb starts with the
// defaults instead of waiting for ever before its first screen, or reading
// without end.
TEST_F(NotPlainFiles, ASettingsFileThatIsNoPlainFileIsNone) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"a FIFO", make_fifo},
      {"a link to a FIFO",
       [](const fs::path& p) {
         make_fifo(p.parent_path() / "cfg.fifo");
         fs::create_symlink("cfg.fifo", p);
       }},
      {"a link to a device that never ends", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    prepare();
    fs::remove(dir / "zeb.cfg");
    c.make(dir / "zeb.cfg");
    ASSERT_NO_FATAL_FAILURE(run("exec ./zeb news.log"));
    ASSERT_NO_FATAL_FAILURE(leave_from_pager());
    EXPECT_EQ(rows_written(*t), std::vector<std::string>{}) << t->screen();
    EXPECT_EQ(index_files_in(dir), "");
  }
}

}  // namespace
