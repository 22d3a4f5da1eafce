// Each screen reaches the terminal in one write, so that a slow line never shows
// it in pieces: zeb's output goes to a socket that keeps every write one packet,
// while its keys and its window are a pty's, under a shell with job control.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/log_builder.h"
#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/shown_bytes.h"
#include "tests/terminal.h"

namespace {

constexpr std::string_view kClear = "\x1b[2J\x1b[H";

// The packets zeb writes: `theirs` is inherited by the shell and zeb, `mine` by
// neither.
class Packets {
 public:
  Packets() {
    int ends[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    mine_ = ends[0];
    theirs_ = ends[1];
    fcntl(mine_, F_SETFD, FD_CLOEXEC);
  }
  ~Packets() {
    close(mine_);
    if (theirs_ >= 0) close(theirs_);
  }
  Packets(const Packets&) = delete;
  Packets& operator=(const Packets&) = delete;

  int theirs() const { return theirs_; }
  // Once the shell has it, so that the end of its last holder reads as the end.
  void let_go() {
    close(theirs_);
    theirs_ = -1;
  }

  // The next write, or none when every writer has closed its end or nothing came
  // in time.
  std::optional<std::string> next() const {
    pollfd ready{mine_, POLLIN, 0};
    if (poll(&ready, 1, Terminal::kPatienceMs) != 1) return std::nullopt;
    std::string packet(1 << 20, '\0');
    ssize_t n = recv(mine_, packet.data(), packet.size(), 0);
    if (n <= 0) return std::nullopt;
    packet.resize(static_cast<size_t>(n));
    return packet;
  }

 private:
  int mine_ = -1;
  int theirs_ = -1;
};

// What a key, a resize or the shell brings about, and what the one write that
// follows holds: a whole screen from its clear to its last row.
struct Step {
  std::string what;
  std::string keys;
  std::vector<std::string> holds;
  bool clears = true;  // the write begins with the clear of the screen, or not
  int rows = 0;        // the window resized to rows x columns first
  int columns = 0;
  bool then_the_shell = false;  // the shell waits for a command after the write
};

std::string subject(int i) { return "subject " + std::string(i < 10 ? "0" : "") + std::to_string(i); }

// One newsgroup of 30 articles, two pages of the list, each article three pages
// of the pager; and a second newsgroup.
std::string two_groups_log() {
  std::vector<TestArticle> articles;
  for (int i = 1; i <= 30; ++i) {
    TestArticle a;
    a.number = i;
    a.group = "fj.a";
    a.subject = subject(i);
    for (int line = 1; line <= 50; ++line) a.body.push_back("line " + std::to_string(line));
    articles.push_back(a);
  }
  TestArticle other;
  other.number = 31;
  other.group = "fj.b";
  articles.push_back(other);
  return log_text(articles);
}

std::vector<Step> steps_through_every_screen() {
  const std::vector<std::string> page2 = {"line 19", "line 40"};
  std::vector<Step> steps = {
      // Before the first screen each line goes out as it is written.
      {"the banner", "", {"PELICOM Netnews LOG-Viewer"}, false},
      {"the notice of indexing", "", {"ログファイルを解析中です...."}, false},
      {"the menu", "", {"Newsgroup", "fj.a", "<30>", "\x1b[7m", "fj.b"}},
      {"a move of the highlight in the menu", "x", {"fj.a", "\x1b[7m", "fj.b"}, false},
      {"a move back", "e", {"fj.a", "\x1b[7m", "fj.b"}, false},
      {"the article list", "\r", {"fj.a", subject(1), subject(22)}},
  };
  for (int i = 1; i < 22; ++i) {
    steps.push_back({"a move of the highlight to " + subject(i + 1), "x", {subject(i), subject(i + 1)}, false});
  }
  const std::vector<Step> rest = {
      {"a page turn in the list", "x", {subject(23), subject(30)}},
      {"a page turn back", "e", {subject(1), subject(22)}},
      {"the pager", "\r", {"=== <22> fj.a", "line 18"}},
      {"a page turn in the pager", "x", page2},
      {"the dialog", "r", {"+-------------------------------------+", "[YES]"}, false},
      {"a move of its marker", "6", {"[NO]"}, false},
      {"the page again after the dialog", "q", page2},
      {"the clear before the editor", "p", {}},
      {"the page again after the editor", "", page2},
      {"a resize", "", page2, true, 30, 100},
      {"a window too narrow", "", {"画面の幅を80桁以上にしてください"}, true, 30, 60},
      {"wide enough again", "", page2, true, 24, 80},
      {"the clear before the stop", "\x1a", {}, true, 0, 0, true},
      {"the page again after fg", "fg\r", page2},
      {"the list again", "\x1b", {subject(1), subject(22)}},
      {"the menu again", "q", {"fj.a", "fj.b"}},
      {"the end", "q", {}, true, 0, 0, true},
  };
  steps.insert(steps.end(), rest.begin(), rest.end());
  return steps;
}

TEST(ScreenWrites, EveryScreenGoesOutInOneWrite) {
  ScratchDir dir;
  install_zeb(dir.path(), "editor = true\n");
  write_bytes(dir / "news.log", two_groups_log());
  Packets packets;
  const int out = packets.theirs();
  Terminal t;
  t.start("exec dash -i", {"LC_ALL=C.UTF-8", "PS1=shell> ", "ENV="}, dir.path());
  packets.let_go();
  // zeb writes nothing to the pty: it shows the shell's prompts alone, one more
  // each time the shell waits for a command again.
  size_t prompts = 1;
  const auto the_shell_waits = [&] {
    const std::vector<std::string> rows = screen_rows(t);
    const auto prompt = [](const std::string& row) { return row.starts_with("shell>"); };
    return static_cast<size_t>(std::count_if(rows.begin(), rows.end(), prompt)) == prompts &&
           t.row(t.cursor().row) == "shell>";
  };
  ASSERT_TRUE(t.wait_for(the_shell_waits)) << t.screen();
  t.send("./zeb news.log >&" + std::to_string(out) + "\r");
  for (const Step& step : steps_through_every_screen()) {
    SCOPED_TRACE(step.what);
    if (step.rows > 0) t.resize(step.rows, step.columns);
    t.send(step.keys);
    const std::optional<std::string> write = packets.next();
    ASSERT_TRUE(write) << "no write";
    // The steps after one that failed would only repeat its failure.
    ASSERT_EQ(write->starts_with(kClear), step.clears) << shown_bytes(*write);
    for (const std::string& text : step.holds) {
      ASSERT_NE(write->find(text), std::string::npos) << text << " is not in " << shown_bytes(*write);
    }
    if (step.then_the_shell) {
      ++prompts;
      ASSERT_TRUE(t.wait_for(the_shell_waits)) << t.screen();
    }
  }
  t.send("exit\r");
  ASSERT_TRUE(t.wait_exit()) << t.screen();
  // A screen written in pieces leaves its last piece for a later step, and the
  // last one for here.
  const std::optional<std::string> more = packets.next();
  EXPECT_FALSE(more) << "one write more: " << shown_bytes(more.value_or(""));
}

}  // namespace
