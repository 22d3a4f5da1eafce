// The editor as the terminal's foreground job: it gets the terminal's signals,
// as a shell's job gets them, and zeb waits until the editor is gone, however
// the shell between them ends. Nothing is asked and no reply file is touched
// while the editor can still write it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/log_builder.h"
#include "tests/reply_fixture.h"
#include "tests/sjis_text.h"
#include "tests/terminal.h"

namespace {

namespace fs = std::filesystem;
using namespace reply_fixture;

// A line editor, as ed is: the terminal's signal keys stay on, Ctrl-C and
// Ctrl-\ only say "?", each line typed goes to the end of the file (and is
// noted in "taken"), "." ends it. PRELUDE is what a case does first.
const std::string kLineEditor = R"(#!/bin/sh
trap 'hit=yes; echo "?"' INT QUIT
PRELUDE
touch editing
while :; do
  hit=
  if IFS= read -r line; then
    [ "$line" = . ] && exit 0
    printf '%s\n' "$line" >> "$1"
    stty -g > modes.editor
    printf '%s\n' "$line" >> taken
  elif [ -z "$hit" ]; then
    exit 0
  fi
done
)";

std::string line_editor(const std::string& prelude) {
  std::string editor = kLineEditor;
  editor.replace(editor.find("PRELUDE"), 7, prelude);
  return editor;
}

// Types the user's text and takes one more line from the terminal, noting each
// signal that ends programs as it comes; after it, or at the end of the
// terminal, it takes a moment to save, as an editor does, and ends.
const char* const kSavingEditor = R"(#!/bin/sh
file=$1
save() { sleep 0.3; echo saved >> "$file"; exit 0; }
cat user.txt >> "$file"
trap 'echo "got HUP" >> "$file"; save' HUP
trap 'echo "got TERM" >> "$file"; save' TERM
touch editing
if IFS= read -r line; then printf '%s\n' "$line" >> "$file"; fi
save
)";

class EditorJob : public ReplyTest {
 protected:
  // A line for the line editor, back once the editor has written it.
  void type_line(const std::string& line) {
    t->send(line + "\r");
    ASSERT_TRUE(t->wait_for([&] { return file("taken").ends_with(line + "\n"); }))
        << "the editor did not take " << line << "\n" << t->screen();
  }

  void expect_zeb_waits() {
    EXPECT_TRUE(t->wait_quiet(300));
    EXPECT_EQ(t->screen().find(kPadQuestion), std::string::npos) << "asked while the editor runs\n"
                                                                  << t->screen();
    EXPECT_EQ(t->exit_status(), -1) << "zeb ended while the editor runs";
  }

  // The editor's text is in the PAD file, between the reply's templates.
  void expect_pad_holds(const std::string& typed) {
    EXPECT_EQ(file("zeb.pad"), "old text\r\n" + crlf(kRplFwd + kRplIn + kQuoted + typed + kRplBack));
    EXPECT_FALSE(exists("reply.txt"));
  }
};

// Ctrl-\ kills the shell that runs the editor, but not a line editor that
// takes it, and a shell may be killed from outside too; Ctrl-C reaches the
// editor alone as well. zeb waits on for the editor, which takes the next line,
// and the PAD file gets all of the user's text.
TEST_F(EditorJob, ZebWaitsForALineEditorWhoseShellEnded) {
  struct Case {
    const char* what;
    std::string prelude;
    std::string key;  // typed after the first line
  } cases[] = {
      {"Ctrl-\\", "", "\x1c"},
      {"Ctrl-C", "", "\x03"},
      {"the shell killed", "kill -KILL $PPID", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    write_bytes(dir / "zeb.pad", kOldPad);
    ASSERT_NO_FATAL_FAILURE(start(config(), "", line_editor(c.prelude)));
    ASSERT_NO_FATAL_FAILURE(into_the_editor());
    ASSERT_NO_FATAL_FAILURE(type_line("first line"));
    if (!c.key.empty()) {
      t->send(c.key);
      ASSERT_TRUE(t->wait_for_text("?")) << t->screen();
    }
    expect_zeb_waits();
    ASSERT_NO_FATAL_FAILURE(type_line("second line"));
    expect_zeb_waits();
    ASSERT_NO_FATAL_FAILURE(answer_to_second_question(".\r"));
    ASSERT_NO_FATAL_FAILURE(answer_to_page("y"));
    expect_pad_holds("first line\nsecond line\n");
    ASSERT_NO_FATAL_FAILURE(leave_from_pager());
  }
}

// zeb-edit between zeb and the editor waits the signals out as the editor does,
// and converts the editor's text back to Shift-JIS once the editor has ended:
// after Ctrl-\ and Ctrl-C, for the PAD file; after SIGTERM, in the reply file
// zeb keeps.
TEST_F(EditorJob, ZebEditBetweenWaitsTheSignalsOutAndConvertsTheTextBack) {
  write_bytes(dir / "zeb.pad", kOldPad);
  fs::create_directory(dir / "tmp");
  const std::string env = "export VISUAL=./ed TMPDIR=\"$PWD/tmp\"; ";
  ASSERT_NO_FATAL_FAILURE(start(config("reply.txt", "zeb.pad", "zeb-edit"), env, line_editor("")));
  ASSERT_NO_FATAL_FAILURE(into_the_editor());
  ASSERT_NO_FATAL_FAILURE(type_line("了解です"));
  for (const char* key : {"\x1c", "\x03"}) {
    t->send(key);
    ASSERT_TRUE(t->wait_for_text("?")) << t->screen();
    expect_zeb_waits();
  }
  ASSERT_NO_FATAL_FAILURE(type_line("表とソ"));
  ASSERT_NO_FATAL_FAILURE(answer_to_second_question(".\r"));
  ASSERT_NO_FATAL_FAILURE(answer_to_page("y"));
  expect_pad_holds(sjis("了解です\n表とソ\n"));
  ASSERT_NO_FATAL_FAILURE(leave_from_pager());
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));

  fresh();
  write_bytes(dir / "zeb.pad", kOldPad);
  write_bytes(dir / "user.txt", "返事\n");
  fs::create_directory(dir / "tmp");
  ASSERT_NO_FATAL_FAILURE(start(config("reply.txt", "zeb.pad", "zeb-edit"), env, kSavingEditor));
  ASSERT_NO_FATAL_FAILURE(into_the_editor());
  t->signal(SIGTERM);
  ASSERT_TRUE(t->wait_exit()) << t->screen();
  EXPECT_EQ(t->exit_status(), 128 + SIGTERM);
  EXPECT_EQ(file("reply.txt"), crlf(kRplIn + kQuoted + sjis("返事\n") + "got TERM\nsaved\n"));
  EXPECT_EQ(rows_written(*t), std::vector<std::string>{kept_row("reply.txt")}) << t->screen();
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

// SIGTERM or SIGHUP for zeb, or the terminal closed: the editor gets the same
// signal and saves, and zeb ends only after it, the reply file kept and named.
TEST_F(EditorJob, ASignalThatEndsZebReachesTheEditorAndIsWaitedOut) {
  struct Case {
    const char* what;
    std::function<void(Terminal&)> end;
    int status;
    std::string noted;
  } cases[] = {
      {"SIGTERM", [](Terminal& t) { t.signal(SIGTERM); }, 128 + SIGTERM, "got TERM\n"},
      {"SIGHUP", [](Terminal& t) { t.signal(SIGHUP); }, 128 + SIGHUP, "got HUP\n"},
      // zeb leads the session here: the system tells only zeb of the hangup.
      {"the terminal closed", [](Terminal& t) { t.hang_up(); }, 128 + SIGHUP, "got HUP\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    write_bytes(dir / "zeb.pad", kOldPad);
    write_bytes(dir / "user.txt", kUser);
    ASSERT_NO_FATAL_FAILURE(start(config(), "", kSavingEditor));
    ASSERT_NO_FATAL_FAILURE(into_the_editor());
    c.end(*t);
    ASSERT_TRUE(t->wait_exit()) << t->screen();
    EXPECT_EQ(t->exit_status(), c.status);
    EXPECT_EQ(file("reply.txt"), crlf(kRplIn + kQuoted) + kUser + c.noted + "saved\n");
    EXPECT_EQ(file("zeb.pad"), kOldPad);
    EXPECT_EQ(index_files_in(dir), "");
    if (c.status == 128 + SIGHUP && !t->termios_restored()) continue;  // hung up: nothing more to see
    EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
    EXPECT_EQ(rows_written(*t), std::vector<std::string>{kept_row("reply.txt")}) << t->screen();
  }
}

// The same signals for the editor alone, sent to the terminal's foreground: zeb
// is not hit, and once the editor has saved and ended it goes on as after any
// editor.
TEST_F(EditorJob, ASignalForTheEditorAloneLeavesZebGoingOn) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    fresh();
    write_bytes(dir / "zeb.pad", kOldPad);
    write_bytes(dir / "user.txt", kUser);
    ASSERT_NO_FATAL_FAILURE(start(config(), "", kSavingEditor));
    ASSERT_NO_FATAL_FAILURE(into_the_editor());
    ASSERT_TRUE(t->signal_foreground(sig));
    ASSERT_TRUE(t->wait_for_text(kPadQuestion)) << t->screen();
    ASSERT_NO_FATAL_FAILURE(answer_to_page("y"));
    expect_pad_holds(kUser + (sig == SIGTERM ? "got TERM\n" : "got HUP\n") + "saved\n");
    ASSERT_NO_FATAL_FAILURE(leave_from_pager());
  }
}

// Under a shell with job control, Ctrl-Z in the editor stops zeb with it, the
// terminal put back as it was before zeb for the shell; `fg` (after a `bg` too,
// which only has zeb wait for the terminal again) gives the editor its terminal
// back in the modes it had set, and the editor takes the next line. SIGTSTP for
// zeb alone, as `kill -TSTP %1` sends it, stops the editor as Ctrl-Z does.
TEST_F(EditorJob, CtrlZInTheEditorStopsZebWithItUntilFg) {
  struct Case {
    const char* what;
    bool by_signal;          // SIGTSTP to zeb rather than Ctrl-Z
    std::string after_stop;  // the shell's commands once zeb has stopped
  } cases[] = {
      {"fg", false, "read go; fg"},
      {"bg, then fg", false, "read go; bg; echo in the background; read go; fg"},
      {"SIGTSTP for zeb", true, "read go; fg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    write_bytes(dir / "zeb.pad", kOldPad);
    // The editor's parent is the shell zeb started.
    prepare(config(),
            line_editor("stty -echo; stty -g > modes.editor.start; cut -d' ' -f4 /proc/$PPID/stat > zeb.pid"));
    ASSERT_NO_FATAL_FAILURE(run("set -m; stty -g > modes.start; ./zeb news.log; stty -g > modes.stopped; "
                                "echo zeb stopped; " + c.after_stop));
    ASSERT_NO_FATAL_FAILURE(into_the_editor());
    ASSERT_NO_FATAL_FAILURE(type_line("before the stop"));
    if (c.by_signal) {
      ASSERT_EQ(kill(std::stoi(file("zeb.pid")), SIGTSTP), 0);
    } else {
      t->send("\x1a");
    }
    ASSERT_TRUE(t->wait_for_text("zeb stopped")) << t->screen();
    EXPECT_EQ(file("modes.stopped"), file("modes.start"));
    if (c.after_stop.find("bg") != std::string::npos) {
      t->send("\r");
      ASSERT_TRUE(t->wait_for_text("in the background")) << t->screen();
    }
    t->send("\r");
    ASSERT_NO_FATAL_FAILURE(type_line("after fg"));
    EXPECT_EQ(file("modes.editor"), file("modes.editor.start"));
    ASSERT_NO_FATAL_FAILURE(answer_to_second_question(".\r"));
    ASSERT_NO_FATAL_FAILURE(answer_to_page("y"));
    expect_pad_holds("before the stop\nafter fg\n");
    ASSERT_NO_FATAL_FAILURE(leave_from_pager());
  }
}

// What the editor leaves in its group, here a process that ignores Ctrl-C,
// Ctrl-\, SIGTERM and SIGHUP, started by the line editor as it starts.
const std::string kLeaving = "(trap '' INT QUIT TERM HUP; exec sleep 60) </dev/null >/dev/null 2>&1 & echo $! > left.pid";

// What zeb says once the editor has ended and what it left lives on.
const std::vector<std::string> kWaitingForLeft = {
    "エディタは終わりましたが、エディタが残したプロセスがまだ動いています。",
    "それが終わるのを待っています。Ctrl-C で待つのをやめます。",
};

class LeftByTheEditor : public EditorJob {
 protected:
  void TearDown() override {
    for (pid_t left : left_) kill(left, SIGKILL);
  }
  // The editor has the reply file, and what it leaves has begun.
  void into_the_editor() {
    ASSERT_NO_FATAL_FAILURE(EditorJob::into_the_editor());
    left_.push_back(std::stoi(file("left.pid")));
  }
  // "." ends the line editor; back once zeb says what it waits for.
  void end_the_editor() {
    t->send(".\r");
    ASSERT_TRUE(t->wait_for_text(kWaitingForLeft[1])) << t->screen();
    std::vector<std::string> said = rows_written(*t);
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(said.end() - 2, said.end()), kWaitingForLeft);
    EXPECT_EQ(t->screen().find(kPadQuestion), std::string::npos) << "asked before the wait ended";
  }
  bool left_lives() const { return kill(left_.back(), 0) == 0; }

  std::vector<pid_t> left_;
};

// Ctrl-C ends the wait, what the editor left still running, and zeb goes on as
// after any editor, keeping the reply file that it may still write: named at
// the end. So too after Ctrl-C or Ctrl-\ in the editor itself, the second ending
// the shell at once and leaving the editor to run on.
TEST_F(LeftByTheEditor, CtrlCEndsTheWaitOnceTheEditorHasEnded) {
  struct Case {
    const char* what;
    std::string key;  // typed in the editor first
  } cases[] = {
      {"the editor ended", ""},
      {"after Ctrl-C in the editor", "\x03"},
      {"after Ctrl-\\ in the editor", "\x1c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    write_bytes(dir / "zeb.pad", kOldPad);
    ASSERT_NO_FATAL_FAILURE(start(config(), "", line_editor(kLeaving)));
    ASSERT_NO_FATAL_FAILURE(into_the_editor());
    ASSERT_NO_FATAL_FAILURE(type_line("my line"));
    if (!c.key.empty()) {
      t->send(c.key);
      ASSERT_TRUE(t->wait_for_text("?")) << t->screen();
      expect_zeb_waits();
    }
    ASSERT_NO_FATAL_FAILURE(end_the_editor());
    ASSERT_NO_FATAL_FAILURE(answer_to_second_question("\x03"));
    ASSERT_NO_FATAL_FAILURE(answer_to_page("y"));
    EXPECT_EQ(file("zeb.pad"), "old text\r\n" + crlf(kRplFwd + kRplIn + kQuoted + "my line\n" + kRplBack));
    EXPECT_EQ(file("reply.txt"), crlf(kRplIn + kQuoted) + "my line\n");
    EXPECT_TRUE(left_lives());
    ASSERT_NO_FATAL_FAILURE(leave_from_pager());
    EXPECT_EQ(rows_written(*t), std::vector<std::string>{kept_row("reply.txt")}) << t->screen();
  }
}

// A signal that ends zeb ends the wait too: at once once the editor has ended,
// passed on to what it left; while the editor runs, after the editor, or at a
// second signal when the editor takes none. The reply file is kept and named.
TEST_F(LeftByTheEditor, ASignalThatEndsZebEndsTheWait) {
  struct Case {
    const char* what;
    std::string prelude;
    int signals;       // SIGTERMs sent
    bool after_editor;  // sent once zeb says what it waits for
    std::string saved;  // what the editor adds to the reply file
  } cases[] = {
      {"the editor ended", kLeaving, 1, true, ""},
      // It takes a moment to save, as an editor does: one gone before zeb looks
      // for it once its shell was killed is not told from what it left.
      {"the editor ends at the signal", kLeaving + "; trap 'echo ended >> \"$1\"; sleep 0.3; exit 0' TERM", 1,
       false, "ended\n"},
      {"the editor takes no signal", kLeaving + "; trap '' TERM", 2, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    write_bytes(dir / "zeb.pad", kOldPad);
    ASSERT_NO_FATAL_FAILURE(start(config(), "", line_editor(c.prelude)));
    ASSERT_NO_FATAL_FAILURE(into_the_editor());
    ASSERT_NO_FATAL_FAILURE(type_line("my line"));
    if (c.after_editor) {
      ASSERT_NO_FATAL_FAILURE(end_the_editor());
    }
    for (int i = 0; i < c.signals; ++i) {
      if (i > 0) expect_zeb_waits();
      t->signal(SIGTERM);
    }
    ASSERT_TRUE(t->wait_exit()) << t->screen();
    EXPECT_EQ(t->exit_status(), 128 + SIGTERM);
    EXPECT_TRUE(t->termios_restored()) << t->termios_difference();
    EXPECT_EQ(rows_written(*t), std::vector<std::string>{kept_row("reply.txt")}) << t->screen();
    EXPECT_EQ(file("reply.txt"), crlf(kRplIn + kQuoted) + "my line\n" + c.saved);
    EXPECT_EQ(file("zeb.pad"), kOldPad);
    EXPECT_TRUE(left_lives());
  }
}

}  // namespace
