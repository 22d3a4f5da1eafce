// Two zebs in one directory: the index files have fixed names there, so the
// second one is turned away before it touches them, and the first goes on with
// its own log.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/directory_lock.h"
#include "tests/index_files.h"
#include "tests/log_builder.h"
#include "tests/reply_fixture.h"
#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/terminal.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kUtf8 = {"LC_ALL=C.UTF-8"};

std::string one_group_log(const std::string& group, const std::string& subject) {
  TestArticle a;
  a.group = group;
  a.subject = subject;
  a.body = {"the body of " + subject};
  return log_text({a});
}

TEST(DirectoryLock, ASecondZebInTheDirectoryIsTurnedAway) {
  ScratchDir dir;
  write_bytes(dir / "first.log", one_group_log("fj.first", "first subject"));
  write_bytes(dir / "second.log", one_group_log("fj.second", "second subject"));
  install_zeb(dir.path(), "");
  Terminal first;
  first.start("exec ./zeb first.log", kUtf8, dir.path());
  ASSERT_TRUE(first.wait_for_text("fj.first")) << first.screen();
  const std::string articles = read_bytes(dir / "zeb_temp.idx");
  const std::string groups = read_bytes(dir / "ng_list.idx");

  Terminal second;
  second.start("exec ./zeb second.log", kUtf8, dir.path());
  ASSERT_TRUE(second.wait_exit()) << second.screen();
  EXPECT_EQ(second.exit_status(), 1);
  EXPECT_EQ(second.row(1), "PELICOM Netnews LOG-Viewer 'ZEB' Version0.01");
  EXPECT_EQ(second.row(2), "このディレクトリは別のzebが使っています。別のディレクトリで起動してください。");
  EXPECT_EQ(second.row(3), "");
  EXPECT_TRUE(second.termios_restored()) << second.termios_difference();
  EXPECT_EQ(read_bytes(dir / "zeb_temp.idx"), articles);
  EXPECT_EQ(read_bytes(dir / "ng_list.idx"), groups);

  // The first one's list and pager are still its own, and it ends as usual.
  first.send("\r");
  ASSERT_TRUE(first.wait_for_text("first subject")) << first.screen();
  first.send("\r");
  ASSERT_TRUE(first.wait_for_text("the body of first subject")) << first.screen();
  first.send("\x1b");
  ASSERT_TRUE(first.wait_for_text("<00005>")) << first.screen();
  first.send("qq");
  ASSERT_TRUE(first.wait_exit()) << first.screen();
  EXPECT_EQ(first.exit_status(), 0);
  EXPECT_EQ(index_files_in(dir.path()), "");

  // Once it has ended the directory is free again.
  Terminal third;
  third.start("exec ./zeb second.log", kUtf8, dir.path());
  ASSERT_TRUE(third.wait_for_text("fj.second")) << third.screen();
  third.send("q");
  ASSERT_TRUE(third.wait_exit()) << third.screen();
  EXPECT_EQ(third.exit_status(), 0);
}

class DirectoryLockAndEditor : public reply_fixture::ReplyTest {};

// The editor is no second zeb: neither it nor what it starts holds the lock,
// so a process the editor leaves running (an editor's server, say) keeps no
// later zeb out of the directory. The stand-in's server is in a session of its
// own before the editor ends, so that zeb does not wait for it.
TEST_F(DirectoryLockAndEditor, NeitherTheEditorNorWhatItStartsHoldsTheLock) {
  const char* const editor = R"(#!/bin/sh
setsid sh -c 'echo $$ > server.pid; exec sleep 60' </dev/null >/dev/null 2>&1 &
until [ -s server.pid ]; do sleep 0.01; done
)";
  // The server goes with the test, however the test ends.
  struct Server {
    fs::path pid_file;
    pid_t pid() const {
      const std::string pid = read_bytes(pid_file);
      return pid.empty() ? -1 : static_cast<pid_t>(std::stol(pid));
    }
    ~Server() {
      if (pid() > 0) ::kill(pid(), SIGKILL);
    }
  } server{dir / "server.pid"};
  ASSERT_NO_FATAL_FAILURE(start(reply_fixture::config(), "", editor));
  t->send("p");
  // The editor's last words are soon drawn over by the page: its server's pid
  // file is what stays.
  ASSERT_TRUE(t->wait_for([&] { return server.pid() > 0 && rows() == page; })) << t->screen();
  ASSERT_NO_FATAL_FAILURE(leave_from_pager());
  ASSERT_EQ(::kill(server.pid(), 0), 0) << "the editor's server is gone already";

  Terminal next;
  next.start("exec ./zeb news.log", kUtf8, dir.string());
  ASSERT_TRUE(next.wait_for_text("fj.test")) << next.screen();
  next.send("q");
  ASSERT_TRUE(next.wait_exit()) << next.screen();
  EXPECT_EQ(next.exit_status(), 0);
}

// A directory that can be written but not read cannot be locked: zeb refuses to
// run there unguarded, before it touches anything, rather than let a second one
// write over its index files.
TEST(DirectoryLock, ADirectoryThatCannotBeReadIsRefused) {
  ScratchDir dir;
  write_bytes(dir / "news.log", one_group_log("fj.first", "first subject"));
  install_zeb(dir.path(), "");
  const auto write_and_search = fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                                fs::perms::group_exec | fs::perms::others_write | fs::perms::others_exec;
  fs::permissions(dir.path(), write_and_search);
  Terminal t;
  t.start("exec " + unprivileged_prefix() + "./zeb news.log", kUtf8, dir.path());
  const bool ended = t.wait_exit();
  fs::permissions(dir.path(), fs::perms::all);
  ASSERT_TRUE(ended) << t.screen();
  EXPECT_EQ(t.exit_status(), 1);
  EXPECT_EQ(t.row(1), "PELICOM Netnews LOG-Viewer 'ZEB' Version0.01");
  EXPECT_EQ(t.row(2), "このディレクトリは読めません。読めるディレクトリで起動してください。");
  EXPECT_EQ(t.row(3), "");
  EXPECT_TRUE(t.termios_restored()) << t.termios_difference();
  EXPECT_EQ(index_files_in(dir.path()), "");
}

// With no descriptor left the directory cannot be opened either, but that says
// nothing of its mode: zeb does not call it unreadable.
TEST(DirectoryLock, OnlyADirectoryThatMayNotBeReadIsUnreadable) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const int lowest_free = dup(0);
  ASSERT_GE(lowest_free, 0);
  close(lowest_free);
  rlimit none_left = limit;
  none_left.rlim_cur = static_cast<rlim_t>(lowest_free);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none_left), 0);
  bool unreadable;
  {
    DirectoryLock lock;
    unreadable = lock.unreadable();
  }
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_FALSE(unreadable);
}

}  // namespace
