// zeb-edit as zeb runs it: on one file, with a stand-in for the user's editor that
// notes what it was given and types what the test asks. The file is Shift-JIS
// with CR LF; the editor must see the locale's UTF-8 with LF, and the file must
// come back byte for byte, or stay as it was with the user's text kept beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/log_builder.h"
#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/shown_bytes.h"
#include "tests/sjis_text.h"

namespace {

namespace fs = std::filesystem;

// On its n-th run it notes its arguments in argsN and the file it was given in
// seenN, then types typeN at the file's end, or puts replaceN in its place, and
// sends the signal named in signalN to zeb-edit. The file is its last argument.
const char* const kEditor = R"(#!/bin/sh
for f; do :; done
n=$(($(cat runs 2>/dev/null || echo 0) + 1))
echo $n > runs
printf '%s\n' "$@" > args$n
cp "$f" seen$n
if [ -e type$n ]; then cat type$n >> "$f"; fi
if [ -e replace$n ]; then cat replace$n > "$f"; fi
if [ -e signal$n ]; then kill -$(cat signal$n) $PPID; fi
exit 0
)";

// Blanks, quotes, a $ and a leading "-": the name reaches every tool as one word.
const std::string kName = "-a b$c 'q\".txt";

class ZebEdit : public testing::Test {
 protected:
  // The user's own choice of editor is no part of a case.
  void SetUp() override {
    for (const char* name : {"VISUAL", "EDITOR"}) {
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      unsetenv(name);
    }
    fs::create_directory(dir / "tmp");
    write_bytes(dir / "ed", kEditor);
    fs::permissions(dir / "ed", fs::perms::owner_all);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

  // zeb-edit on the file, its messages collected with its output, `answers` its
  // keys; the stand-in editor is $VISUAL and the copies go to tmp unless `env`
  // says otherwise.
  ProgramRun edit(const std::string& locale = "C.UTF-8", const std::string& answers = "",
                  const std::vector<std::string>& env = {"VISUAL=./ed"}) {
    std::vector<std::string> all = {"LC_ALL=" + locale, "TMPDIR=" + (dir / "tmp").string()};
    all.insert(all.end(), env.begin(), env.end());
    // The answers come from a file, as typed ahead, and end where it ends.
    return run_program("/bin/sh", {"-c", "exec \"$0\" \"$1\" 2>&1", zeb_edit_program(), kName}, answers, all,
                       {.no_terminal = true});
  }

  // The names in the directory beside the stand-in's own files and the file.
  std::vector<std::string> others() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      std::string name = entry.path().filename().string();
      bool own = name == "ed" || name == "tmp" || name == "runs" || name == kName;
      for (const char* prefix : {"args", "seen", "type", "replace", "signal"}) own = own || name.starts_with(prefix);
      if (!own) names.push_back(name);
    }
    return names;
  }

  bool temporary_files_left() const { return !fs::is_empty(dir / "tmp"); }
  std::string file(const std::string& name) const { return read_bytes(dir / name); }

  ScratchDir dir;

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(ZebEdit, TheEditorGetsUtf8WithLfAndTheFileComesBackInShiftJisWithCrLf) {
  // Kanji, half-width katakana, trail bytes 0x5C (表 ソ) and ① (a width-1 NEC character).
  const std::string typed = "漢字とｶﾀｶﾅ、表とソ、①\n";
  const std::string old_text = "> 表示のテスト ﾃｽﾄ\n> second\n";
  struct Case {
    const char* what;
    std::optional<std::string> before;  // the file's bytes; none: there is no file
    std::string typed;
    std::string seen;                   // what the editor was given
    std::optional<std::string> after;
  } cases[] = {
      {"Japanese typed after the old text", crlf(sjis(old_text)), typed, old_text,
       crlf(sjis(old_text + typed))},
      {"a file that does not exist yet", std::nullopt, typed, "", crlf(sjis(typed))},
      {"a file that does not exist, left empty", std::nullopt, "", "", std::nullopt},
      {"the last line without a line end", crlf(sjis(old_text)), "末尾", old_text,
       crlf(sjis(old_text)) + sjis("末尾")},
      {"CR LF typed by the editor itself", crlf(sjis(old_text)), "dos\r\n", old_text,
       crlf(sjis(old_text)) + "dos\r\n"},
      // ≒ in its NEC code 0x8790 would come back as 0x81E0 if it were written again.
      {"left as it was", "\x87\x90 " + crlf(sjis(old_text)), "", "≒ " + old_text,
       "\x87\x90 " + crlf(sjis(old_text))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"runs", "seen1", "args1"}) fs::remove(dir / name);
    fs::remove(dir / kName);
    if (c.before) write_bytes(dir / kName, *c.before);
    write_bytes(dir / "type1", c.typed);

    ProgramRun run = edit();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(file("seen1"), c.seen);
    // A copy of its own, that bears the file's name.
    const std::string arg = file("args1");
    EXPECT_TRUE(arg.starts_with((dir / "tmp").string() + "/") && arg.ends_with("/" + kName + "\n")) << arg;
    EXPECT_EQ(fs::exists(dir / kName), c.after.has_value());
    if (c.after) {
      EXPECT_EQ(shown_bytes(file(kName)), shown_bytes(*c.after));
    }
    EXPECT_EQ(others(), std::vector<std::string>{});
    EXPECT_FALSE(temporary_files_left());
  }
}

// An emoji has no Shift-JIS form: zeb-edit names the line and offers the editor
// again. Declined, the file is as it was and the text is kept beside it.
TEST_F(ZebEdit, TextWithoutAShiftJisFormIsNeverLost) {
  const std::string old_text = "古い行\n";
  const std::string typed = "smile 😀 表\n";
  struct Case {
    const char* what;
    std::string answers;
    bool again;
  } cases[] = {
      {"declined", "n\n\n", false},
      {"no answer: the input ended", "", false},
      {"Enter: edited again", "\n", true},
      {"y: edited again", "y\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : others()) fs::remove(dir / name);
    fs::remove(dir / "runs");
    write_bytes(dir / kName, crlf(sjis(old_text)));
    write_bytes(dir / "type1", typed);
    write_bytes(dir / "replace2", old_text + "smile :) 表\n");

    ProgramRun run = edit("C.UTF-8", c.answers);
    EXPECT_NE(run.output.find("line 2 has a character that Shift-JIS cannot hold:\nsmile 😀 表\n"),
              std::string::npos) << run.output;
    if (c.again) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(file("runs"), "2\n");
      EXPECT_EQ(file("seen2"), old_text + typed);  // the text as the user left it
      EXPECT_EQ(shown_bytes(file(kName)), shown_bytes(crlf(sjis(old_text + "smile :) 表\n"))));
      EXPECT_EQ(others(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(file("runs"), "1\n");
      EXPECT_EQ(file(kName), crlf(sjis(old_text)));
      std::vector<std::string> kept = others();
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_TRUE(kept[0].starts_with(kName + ".")) << kept[0];
      EXPECT_EQ(file(kept[0]), old_text + typed);
      EXPECT_NE(run.output.find("your text is kept in ./" + kept[0]), std::string::npos) << run.output;
      EXPECT_TRUE(run.output.ends_with("Press Enter to go on. ")) << run.output;
    }
    EXPECT_FALSE(temporary_files_left());
  }
}

// Where zeb shows the bytes as they are, the editor gets them as they are: the
// file itself, untouched by any conversion.
TEST_F(ZebEdit, UnderTheCLocaleTheEditorGetsTheFileItself) {
  const std::string before = crlf(sjis("表示\n"));
  const std::string typed = sjis("追加 ｱ\n");  // Shift-JIS bytes with a bare LF
  for (const char* locale : {"C", "POSIX", "xx_XX.UTF-8"}) {  // the last one is not installed
    SCOPED_TRACE(locale);
    fs::remove(dir / "runs");
    write_bytes(dir / kName, before);
    write_bytes(dir / "type1", typed);
    ProgramRun run = edit(locale);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(file("args1"), "./" + kName + "\n");
    EXPECT_EQ(file("seen1"), before);
    EXPECT_EQ(file(kName), before + typed);
    EXPECT_FALSE(temporary_files_left());
  }
}

// What cannot be given to the editor is not: the file stays as it was, and the
// message waits for Enter.
TEST_F(ZebEdit, AFileThatCannotBeConvertedIsLeftAsItWas) {
  struct Case {
    const char* what;
    std::string before;
    std::vector<std::string> env;
    std::string message;
  } cases[] = {
      {"not Shift-JIS", "fine\r\nbroken \x81\x20 here\r\n", {"VISUAL=./ed"},
       "zeb-edit: line 2 of ./" + kName + " is not Shift-JIS text; the file is as it was.\n"},
      {"no place for the copy", "fine\r\n", {"VISUAL=./ed", "TMPDIR=" + (dir / "none").string()},
       "zeb-edit: no copy can be made in " + (dir / "none").string() + "; ./" + kName + " is as it was.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(dir / kName, c.before);
    ProgramRun run = edit("C.UTF-8", "", c.env);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.output.ends_with(c.message + "Press Enter to go on. ")) << run.output;
    EXPECT_FALSE(fs::exists(dir / "runs"));  // the editor never ran
    EXPECT_EQ(file(kName), c.before);
    EXPECT_FALSE(temporary_files_left());
  }
}

// The stand-in types its text and sends zeb-edit a signal; zeb-edit acts on it
// once the editor has ended, as a shell does.
TEST_F(ZebEdit, ASignalThatEndsItKeepsWhatTheEditorSaved) {
  const std::string old_text = "古い\n";
  struct Case {
    const char* signal;
    std::string typed;
    int status;
    bool written;  // else kept beside the file
  } cases[] = {
      {"HUP", "新しい\n", 128 + 1, true},
      {"TERM", "新しい\n", 128 + 15, true},
      {"HUP", "😀\n", 128 + 1, false},
      // Ctrl-C and Ctrl-\ are the editor's: zeb-edit goes on.
      {"INT", "新しい\n", 0, true},
      {"QUIT", "新しい\n", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.signal) + " " + c.typed);
    for (const std::string& name : others()) fs::remove(dir / name);
    fs::remove(dir / "runs");
    write_bytes(dir / kName, crlf(sjis(old_text)));
    write_bytes(dir / "type1", c.typed);
    write_bytes(dir / "signal1", c.signal);
    ProgramRun run = edit();
    EXPECT_EQ(run.status, c.status) << run.output;
    if (c.written) {
      EXPECT_EQ(file(kName), crlf(sjis(old_text + c.typed)));
      EXPECT_EQ(others(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(file(kName), crlf(sjis(old_text)));
      std::vector<std::string> kept = others();
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(file(kept[0]), old_text + c.typed);
    }
    EXPECT_FALSE(temporary_files_left());
  }
}

TEST_F(ZebEdit, TheEditorIsVisualElseEditorElseVi) {
  fs::create_directory(dir / "bin");
  fs::copy_file(dir / "ed", dir / "bin/vi");
  const std::string path = "PATH=" + (dir / "bin").string() + ":" + std::getenv("PATH");
  struct Case {
    std::vector<std::string> env;
    std::string first_argument;  // the one before the file's copy
  } cases[] = {
      {{"VISUAL=./ed -v", "EDITOR=./ed -e"}, "-v"},
      {{"EDITOR=./ed -e   --more"}, "-e\n--more"},
      {{"VISUAL=", "EDITOR=./ed -e"}, "-e"},
      {{"VISUAL=  ", path}, ""},  // no word at all: vi
      {{path}, ""},
      // Words, not patterns: a * stays a *.
      {{"VISUAL=./ed *"}, "*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.env));
    fs::remove(dir / "runs");
    write_bytes(dir / kName, "text\r\n");
    ProgramRun run = edit("C.UTF-8", "", c.env);
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string args = file("args1");
    const std::string before_copy = args.substr(0, args.rfind('\n', args.size() - 2) + 1);
    EXPECT_EQ(before_copy, c.first_argument.empty() ? "" : c.first_argument + "\n") << args;
  }
}

// The shell's own message and status 127 say why, as for any editor zeb cannot
// run; zeb waits for a key then.
TEST_F(ZebEdit, AnEditorThatCannotRunLeavesTheFile) {
  for (const char* locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    write_bytes(dir / kName, "text\r\n");
    ProgramRun run = edit(locale, "", {"VISUAL=./no-editor"});
    EXPECT_EQ(run.status, 127);
    EXPECT_NE(run.output.find("./no-editor: not found"), std::string::npos) << run.output;
    EXPECT_EQ(file(kName), "text\r\n");
    EXPECT_FALSE(temporary_files_left());
  }
}

}  // namespace
