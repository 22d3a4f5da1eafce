// zeb-edit as zeb runs it: on one file, with a stand-in for the user's editor that
// notes what it was given and types what the test asks. The file is Shift-JIS
// with CR LF; the editor must see the locale's UTF-8 with LF, and the file must
// come back byte for byte, or stay as it was with the user's text kept beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/charset.h"
#include "tests/log_builder.h"
#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/shown_bytes.h"
#include "tests/sjis_text.h"

namespace {

namespace fs = std::filesystem;

// On its n-th run it notes its arguments in argsN and the file it was given in
// seenN, then types typeN at the file's end, or puts replaceN in its place, runs
// the shell commands in doN (with the file in $f), and sends the signal named in
// signalN to zeb-edit. The file is its last argument.
const char* const kEditor = R"(#!/bin/sh
for f; do :; done
n=$(($(cat runs 2>/dev/null || echo 0) + 1))
echo $n > runs
printf '%s\n' "$@" > args$n
cp "$f" seen$n
if [ -e type$n ]; then cat type$n >> "$f"; fi
if [ -e replace$n ]; then cat replace$n > "$f"; fi
if [ -e do$n ]; then . ./do$n; fi
if [ -e signal$n ]; then kill -$(cat signal$n) $PPID; fi
exit 0
)";

// Blanks, quotes, a $ and a leading "-": the name reaches every tool as one word.
const std::string kName = "-a b$c 'q\".txt";

class ZebEdit : public testing::Test {
 protected:
  // The user's own choice of editor is no part of a case.
  void SetUp() override {
    for (const char* name : {"VISUAL", "EDITOR", "ZEB_KEPT_NOTES"}) {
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
      bool own = name == "ed" || name == "tmp" || name == "runs" || name == kName || name == "keys" || name == "out" ||
                 name == "left";
      for (const char* prefix : {"args", "seen", "type", "replace", "do", "signal", "bin", "notes"}) own = own || name.starts_with(prefix);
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
// again. Declined, the file gets the text with 〓 for each character Shift-JIS
// cannot hold, so that zeb's reply is not a hollow one, and the text as the
// user wrote it is kept beside it.
TEST_F(ZebEdit, TextWithoutAShiftJisFormIsNeverLost) {
  const std::string old_text = "古い行\n";
  const std::string typed = "smile 😀😀 é 表\n";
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
    for (const std::string& name : others()) fs::remove_all(dir / name);
    fs::remove(dir / "runs");
    write_bytes(dir / kName, crlf(sjis(old_text)));
    write_bytes(dir / "type1", typed);
    write_bytes(dir / "replace2", old_text + "smile :) 表\n");

    ProgramRun run = edit("C.UTF-8", c.answers);
    EXPECT_NE(run.output.find("line 2 has a character that Shift-JIS cannot hold:\n" + typed), std::string::npos)
        << run.output;
    if (c.again) {
      EXPECT_EQ(run.status, 0);
      // Mended, and nothing new said: no Enter is asked for, and the next key
      // is zeb's.
      EXPECT_TRUE(run.output.ends_with("Edit again? [Y/n] ")) << run.output;
      EXPECT_EQ(file("runs"), "2\n");
      EXPECT_EQ(file("seen2"), old_text + typed);  // the text as the user left it
      EXPECT_EQ(shown_bytes(file(kName)), shown_bytes(crlf(sjis(old_text + "smile :) 表\n"))));
      EXPECT_EQ(others(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(file("runs"), "1\n");
      EXPECT_EQ(shown_bytes(file(kName)), shown_bytes(crlf(sjis(old_text + "smile 〓〓 〓 表\n"))));
      std::vector<std::string> kept = others();
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_TRUE(kept[0].starts_with(kName + ".")) << kept[0];
      EXPECT_EQ(file(kept[0]), old_text + typed);
      EXPECT_NE(run.output.find("zeb-edit: ./" + kName + " now holds your text with 〓 for each character that "
                                "Shift-JIS cannot hold;\nzeb-edit: your text as you wrote it is kept in ./" + kept[0] +
                                "\n"),
                std::string::npos) << run.output;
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

// The names of character sets written apart in two languages: the ones zeb-edit
// hands the file over unconverted for must be those whose bytes zeb shows
// unconverted, or the editor and the screens would disagree about the text.
std::vector<std::string> names_between(const std::string& text, const std::string& from, const std::string& to,
                                       const std::function<std::vector<std::string>(std::string_view)>& split) {
  const size_t begin = text.find(from);
  const size_t end = begin == std::string::npos ? std::string::npos : text.find(to, begin + from.size());
  if (end == std::string::npos) return {};
  std::vector<std::string> names = split(std::string_view(text).substr(begin + from.size(), end - begin - from.size()));
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ZebEdit, PassesThroughTheCharacterSetsZebShowsUnconverted) {
  // The words of the script's `case`, between its `in` and the `)` of its pattern.
  const std::vector<std::string> in_script = names_between(
      read_bytes(fs::path(ZEB_SOURCE_DIR) / "platform/zeb-edit"), "tr 'a-z' 'A-Z') in\n", ")\n",
      [](std::string_view words) {
        std::vector<std::string> names;
        std::string word;
        for (char c : std::string(words) + "|") {
          if (c == '|') {
            names.push_back(word == "''" ? "" : word);
            word.clear();
          } else if (c != ' ' && c != '\\' && c != '\n') {
            word += c;
          }
        }
        return names;
      });
  // The quoted strings of the console's list.
  const std::vector<std::string> in_console = names_between(
      read_bytes(fs::path(ZEB_SOURCE_DIR) / "platform/charset.cc"), "kNames[] = {", "};", [](std::string_view list) {
        std::vector<std::string> names;
        for (size_t at = list.find('"'); at != std::string_view::npos; at = list.find('"', at + 1)) {
          const size_t close = list.find('"', at + 1);
          names.emplace_back(list.substr(at + 1, close - at - 1));
          at = close;
        }
        return names;
      });
  ASSERT_GT(in_script.size(), 10u);
  EXPECT_EQ(in_script, in_console);

  // Spelled as locales spell them, both say the same, also of sets they convert.
  fs::create_directory(dir / "bin");
  write_bytes(dir / "bin/locale", "#!/bin/sh\necho \"$CHARMAP\"\n");
  fs::permissions(dir / "bin/locale", fs::perms::owner_all);
  for (const char* charmap : {"ANSI_X3.4-1968", "Shift_JIS", "SHIFT-JIS", "shift_jisx0213", "WINDOWS-31J", "cp932",
                              "UTF-8", "EUC-JP", "ISO-8859-1"}) {
    SCOPED_TRACE(charmap);
    fs::remove(dir / "runs");
    write_bytes(dir / kName, "plain\r\n");
    ProgramRun run = edit("C.UTF-8", "", {"VISUAL=./ed", std::string("CHARMAP=") + charmap,
                                          "PATH=" + (dir / "bin").string() + ":" + std::getenv("PATH")});
    const bool given_the_file = file("args1") == "./" + kName + "\n";
    EXPECT_EQ(given_the_file, Charset(charmap).passes_through()) << run.output;
  }
}

// What cannot be given to the editor is not: the file stays as it was, and the
// message waits for Enter. The locale's character set comes from a stand-in for
// `locale`, as from a locale of that set.
TEST_F(ZebEdit, AFileThatCannotBeConvertedIsLeftAsItWas) {
  fs::create_directory(dir / "bin");
  write_bytes(dir / "bin/locale", "#!/bin/sh\necho \"$CHARMAP\"\n");
  fs::permissions(dir / "bin/locale", fs::perms::owner_all);
  auto under = [&](const std::string& charmap) {
    return std::vector<std::string>{"VISUAL=./ed", "CHARMAP=" + charmap,
                                    "PATH=" + (dir / "bin").string() + ":" + std::getenv("PATH")};
  };
  struct Case {
    const char* what;
    std::string before;
    std::vector<std::string> env;
    std::string message;
  } cases[] = {
      // Under UTF-8 such bytes travel as private-use characters, which Latin-1 lacks.
      {"bytes that are no Shift-JIS character, under Latin-1", "fine\r\nbroken \x85\x40 here\r\n",
       under("ISO-8859-1"),
       "zeb-edit: line 2 of ./" + kName +
           " has bytes that are no Shift-JIS character, and ISO-8859-1 has no character to stand for them; "
           "the file is as it was.\n"},
      {"a character the locale's set lacks", "fine\r\n" + sjis("漢字\r\n"), under("ISO-8859-1"),
       "zeb-edit: line 2 of ./" + kName + " has a character that ISO-8859-1 cannot show; the file is as it was.\n"},
      {"a set the library does not know", "fine\r\n", under("NO-SUCH-SET"),
       "zeb-edit: the C library cannot convert between Shift-JIS and NO-SUCH-SET, so the editor is not run; ./" +
           kName + " is as it was.\n"},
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

// A message waits for Enter with nothing of zeb-edit's own left in $TMPDIR, so
// that a terminal killed meanwhile leaves nothing there, even by a signal that
// nothing can act on; SIGHUP or SIGTERM ends zeb-edit as at any other moment.
// The message is one of a refusal, or one after the editor has run.
TEST_F(ZebEdit, ASignalWhileAMessageWaitsEndsIt) {
  fs::create_directory(dir / "bin");
  write_bytes(dir / "bin/locale", "#!/bin/sh\necho \"$CHARMAP\"\n");
  fs::permissions(dir / "bin/locale", fs::perms::owner_all);
  // Enter never comes: the input is a FIFO held open, which gives the answer
  // to "Edit again?" alone. A zeb-edit that goes on waiting is killed after a
  // while.
  const char* const script = R"(mkfifo keys; exec 3<>keys
"$0" "$1" <keys >out 2>&1 & pid=$!
(sleep 20; kill -KILL $pid) 2>/dev/null & watchdog=$!
if [ -n "$3" ]; then until grep -q "Edit again" out; do sleep 0.05; done; echo "$3" >&3; fi
until grep -q "Press Enter" out; do sleep 0.05; done
ls -A tmp >left
kill -$2 $pid; wait $pid; echo "status $?"; kill $watchdog; cat out
)";
  struct Case {
    const char* what;
    std::string charmap;
    std::string typed;   // by the editor
    std::string answer;  // to "Edit again?"
    std::string after;   // the file
  } cases[] = {
      {"refused", "ISO-8859-1", "", "", "\x85\x40\r\n"},
      {"declined to edit again", "UTF-8", "😀\n", "n", "\x85\x40\r\n\x81\xAC\r\n"},
  };
  for (const Case& c : cases) {
    for (const char* signal : {"HUP", "TERM", "KILL"}) {
      SCOPED_TRACE(std::string(c.what) + " " + signal);
      for (const std::string& name : others()) fs::remove_all(dir / name);
      for (const char* name : {"keys", "out", "left", "runs"}) fs::remove(dir / name);
      write_bytes(dir / kName, "\x85\x40\r\n");
      write_bytes(dir / "type1", c.typed);
      ProgramRun run = run_program("/bin/sh", {"-c", script, zeb_edit_program(), kName, signal, c.answer}, "",
                                   {"LC_ALL=C.UTF-8", "TMPDIR=" + (dir / "tmp").string(), "VISUAL=./ed",
                                    "CHARMAP=" + c.charmap,
                                    "PATH=" + (dir / "bin").string() + ":" + std::getenv("PATH")},
                                   {.no_terminal = true});
      EXPECT_EQ(file("left"), "");
      const int status = std::string(signal) == "HUP" ? 128 + 1 : std::string(signal) == "TERM" ? 128 + 15 : 128 + 9;
      EXPECT_TRUE(run.output.starts_with("status " + std::to_string(status) + "\n")) << run.output;
      EXPECT_TRUE(run.output.ends_with("Press Enter to go on. ")) << run.output;
      EXPECT_FALSE(temporary_files_left());
      EXPECT_EQ(shown_bytes(file(kName)), shown_bytes(c.after));
      // The text as the user wrote it stays where it was named.
      EXPECT_EQ(others().size(), c.typed.empty() ? 0u : 1u);
    }
  }
  for (const char* name : {"keys", "out", "left"}) fs::remove(dir / name);
}

// Where the editor's text can go neither into the file nor beside it, it stays
// in its copy's directory, named, and nothing else of zeb-edit's stays there.
TEST_F(ZebEdit, ACopyKeptWhereItWasLeavesNothingElse) {
  write_bytes(dir / "type1", "了解\n");
  ProgramRun run = run_program("/bin/sh", {"-c", "exec \"$0\" \"$1\" 2>&1", zeb_edit_program(), "none/reply.txt"},
                               "\n", {"LC_ALL=C.UTF-8", "TMPDIR=" + (dir / "tmp").string(), "VISUAL=./ed"},
                               {.no_terminal = true});
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(dir / "tmp")) {
    left.push_back(fs::relative(entry.path(), dir / "tmp").string());
  }
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left.size(), 3u) << testing::PrintToString(left);
  EXPECT_EQ(left[1], left[0] + "/edit");
  EXPECT_EQ(left[2], left[0] + "/edit/reply.txt");
  EXPECT_EQ(file("tmp/" + left[2]), "了解\n");
  EXPECT_NE(run.output.find("zeb-edit: none/reply.txt could not be written; your text is kept in " +
                            (dir / "tmp" / left[2]).string() + "\nPress Enter to go on. "),
            std::string::npos)
      << run.output;
}

// Bytes that CP932 leaves undefined (a JIS X 0213 kanji of an old log, a vendor's
// character, a byte that forms none) reach the editor as private-use characters
// and come back as they were, wherever the user leaves them (but for a lone lead
// byte moved before a trail byte, which would join it: see editor_text_test).
TEST_F(ZebEdit, BytesThatShiftJisLeavesUndefinedComeBackAsTheyWere) {
  const std::string odd_sjis = "\x85\x40\x88\x9E\x80\xFD";
  const std::string odd_shown = "\xF3\xB8\x95\x80\xF3\xB8\xA2\x9E\xF3\xB0\x82\x80\xF3\xB0\x83\xBD";
  const std::string quote = sjis("> 表 ") + odd_sjis + sjis(" 示\r\n> plain\r\n");
  const std::string seen = "> 表 " + odd_shown + " 示\n> plain\n";
  struct Case {
    const char* what;
    std::string type;     // typed at the end
    std::string replace;  // or the whole text
    std::string after;
  } cases[] = {
      {"text typed after them", "了解\n", "", quote + sjis("了解\r\n")},
      {"the line copied and edited", "", "> plain\n" + seen + "ok " + odd_shown + "\n",
       "> plain\r\n" + quote + "ok " + odd_sjis + "\r\n"},
      {"the line taken out", "", "> plain\nok\n", sjis("> plain\r\nok\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"runs", "type1", "replace1"}) fs::remove(dir / name);
    write_bytes(dir / kName, quote);
    if (!c.type.empty()) write_bytes(dir / "type1", c.type);
    if (!c.replace.empty()) write_bytes(dir / "replace1", c.replace);
    ProgramRun run = edit();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(shown_bytes(file("seen1")), shown_bytes(seen));
    EXPECT_EQ(shown_bytes(file(kName)), shown_bytes(c.after));
    EXPECT_EQ(others(), std::vector<std::string>{});
    EXPECT_FALSE(temporary_files_left());
  }
}

// The lines the editor left as they were come back byte for byte, the NEC and
// IBM codes that CP932 would write otherwise, and their line ends, too; a line
// changed gets CP932's own codes. Under UTF-8, and under EUC-JP.
TEST_F(ZebEdit, LinesTheEditorLeftComeBackByteForByte) {
  fs::create_directory(dir / "bin");
  write_bytes(dir / "bin/locale", "#!/bin/sh\necho \"$CHARMAP\"\n");
  fs::permissions(dir / "bin/locale", fs::perms::owner_all);
  // ≒ 纊 Ⅰ in their NEC and IBM codes, 兊 in NEC's.
  const std::string quote = "> \x87\x90 \xED\x40 \xFA\x4A\r\n";
  const std::string second = "> second \xED\x41\r\n";
  const std::string bare = "bare \xED\x40\n";
  const std::string last = "end\r\n";
  struct Case {
    const char* what;
    std::string commands;  // the editor's, in the C locale
    std::string after;
  } cases[] = {
      {"one line changed", "sed -i '2s/second/2nd/' \"$f\"", quote + "> 2nd \xFA\x5D\r\n" + bare + last},
      {"a line put in, one taken out", "sed -i -e '1i new' -e '$d' \"$f\"", "new\r\n" + quote + second + bare},
      {"a line moved", "sed -i -n -e '1h;2,3p;4{p;g;p}' \"$f\"", second + bare + last + quote},
  };
  for (const char* charmap : {"UTF-8", "EUC-JP"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(charmap) + ": " + c.what);
      fs::remove(dir / "runs");
      write_bytes(dir / kName, quote + second + bare + last);
      write_bytes(dir / "do1", "LC_ALL=C " + c.commands);
      ProgramRun run = edit("C.UTF-8", "", {"VISUAL=./ed", std::string("CHARMAP=") + charmap,
                                            "PATH=" + (dir / "bin").string() + ":" + std::getenv("PATH")});
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(shown_bytes(file(kName)), shown_bytes(c.after));
      EXPECT_FALSE(temporary_files_left());
    }
  }
  fs::remove(dir / "do1");
}

// Under EUC-JP every quote opens: the characters EUC-JP itself lacks (NEC's and
// IBM's, ∥ － ￠ ￡ ￢ in CP932's forms) in eucJP-ms's, the bytes that are no
// character in forms of their own, and all come back.
TEST_F(ZebEdit, UnderEucJpEveryQuoteOpens) {
  fs::create_directory(dir / "bin");
  write_bytes(dir / "bin/locale", "#!/bin/sh\necho EUC-JP\n");
  fs::permissions(dir / "bin/locale", fs::perms::owner_all);
  const std::string quote =
      "> \x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA \x87\x40 \x87\x90 \xFA\x40 \xED\x40 \x85\x40 \xF0\x40\r\n"
      "> lone \x93\r\n";
  const std::string seen =
      "> \xA1\xC2\xA1\xDD\xA1\xF1\xA1\xF2\xA2\xCC \xAD\xA1 \xAD\xF0 \x8F\xF3\xF3 \x8F\xD4\xE3 \xA9\xA1 \xF5\xA1\n"
      "> lone \x8F\xF1\xB4\n";
  write_bytes(dir / kName, quote);
  write_bytes(dir / "type1", "\xCE\xBB\xB2\xF2 \xAD\xA2\n");  // 了解 ②
  ProgramRun run = edit("C.UTF-8", "", {"VISUAL=./ed", "PATH=" + (dir / "bin").string() + ":" + std::getenv("PATH")});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(shown_bytes(file("seen1")), shown_bytes(seen));
  EXPECT_EQ(shown_bytes(file(kName)), shown_bytes(quote + "\x97\xB9\x89\xF0 \x87\x41\r\n"));
  EXPECT_FALSE(temporary_files_left());
}

// A file on which no editor ran is noted for zeb, which then offers nothing of
// it: where zeb-edit refuses, and where the editor cannot be run at all.
TEST_F(ZebEdit, AFileNotEditedIsNotedForZeb) {
  fs::create_directory(dir / "bin");
  write_bytes(dir / "bin/locale", "#!/bin/sh\necho \"$CHARMAP\"\n");
  fs::permissions(dir / "bin/locale", fs::perms::owner_all);
  const fs::path here = fs::canonical(dir.path());
  const std::string unedited = std::string("unedited") + '\0' + (here / ("./" + kName)).string() + '\0';
  struct Case {
    const char* what;
    std::string charmap;
    std::string editor;
    std::string commands;  // the editor's own
    int status;
    bool noted;
  } cases[] = {
      {"refused", "ISO-8859-1", "./ed", "", 1, true},
      {"no editor there", "UTF-8", "./no-editor", "", 127, true},
      {"no editor there, the file itself given", "ANSI_X3.4-1968", "./no-editor", "", 127, true},
      {"an editor that cannot be run", "UTF-8", "./tmp", "", 126, true},
      {"edited", "UTF-8", "./ed", "", 0, false},
      {"edited, the file itself given", "ANSI_X3.4-1968", "./ed", "", 0, false},
      {"edited by an editor that ends with 127", "UTF-8", "./ed", "echo new >> \"$f\"; exit 127", 127, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(dir / kName, "\x85\x40\r\n");
    write_bytes(dir / "notes", "");
    write_bytes(dir / "do1", c.commands);
    fs::remove(dir / "runs");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "notes").c_str(), &st), 0);
    ProgramRun run = run_program("/bin/sh", {"-c", "exec 4>>notes; exec \"$0\" \"$1\" 2>&1", zeb_edit_program(), kName},
                                 "\n",
                                 {"LC_ALL=C.UTF-8", "TMPDIR=" + (dir / "tmp").string(), "VISUAL=" + c.editor,
                                  "CHARMAP=" + c.charmap, "ZEB_KEPT_NOTES=4:" + std::to_string(st.st_ino),
                                  "PATH=" + (dir / "bin").string() + ":" + std::getenv("PATH")},
                                 {.no_terminal = true});
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(shown_bytes(file("notes")), shown_bytes(c.noted ? unedited : ""));
    EXPECT_FALSE(temporary_files_left());
  }
  fs::remove(dir / "do1");
}

// zeb-edit converts with its own converter beside it, which the build puts there
// with it: no iconv program is needed, and without the converter the editor never
// gets the Shift-JIS file, which it would fill with the locale's bytes.
TEST_F(ZebEdit, TheConversionNeedsItsConverterAndNoIconvProgram) {
  // A PATH with every tool zeb-edit uses but iconv.
  fs::create_directory(dir / "bin");
  for (const char* tool : {"basename", "cat", "cmp", "cp", "dirname", "locale", "ls", "mkdir", "mktemp", "mv", "rm",
                           "rmdir", "sed", "tail", "tr", "wc"}) {
    for (const char* where : {"/usr/bin/", "/bin/"}) {
      if (fs::exists(std::string(where) + tool)) {
        fs::create_symlink(std::string(where) + tool, dir / "bin" / tool);
        break;
      }
    }
  }
  write_bytes(dir / kName, crlf(sjis("表\n")));
  write_bytes(dir / "type1", "了解\n");
  ProgramRun run = edit("C.UTF-8", "", {"VISUAL=./ed", "PATH=" + (dir / "bin").string()});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(file("seen1"), "表\n");
  EXPECT_EQ(shown_bytes(file(kName)), shown_bytes(crlf(sjis("表\n了解\n"))));

  fs::remove(dir / "runs");
  fs::create_directory(dir / "alone");
  fs::copy_file(zeb_edit_program(), dir / "alone/zeb-edit");
  const std::string alone = (dir / "alone/zeb-edit").string();
  run = run_program("/bin/sh", {"-c", "exec \"$0\" \"$1\" 2>&1", alone, kName}, "",
                    {"LC_ALL=C.UTF-8", "TMPDIR=" + (dir / "tmp").string(), "VISUAL=./ed"}, {.no_terminal = true});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "zeb-edit: " + (dir / "alone").string() + "/zeb-edit-convert cannot be run, so ./" + kName +
                            " cannot be converted to UTF-8 and the editor is not run; ./" + kName +
                            " is as it was.\nPress Enter to go on. ");
  EXPECT_FALSE(fs::exists(dir / "runs"));
  EXPECT_EQ(shown_bytes(file(kName)), shown_bytes(crlf(sjis("表\n了解\n"))));
  EXPECT_FALSE(temporary_files_left());
}

// The stand-in types its text and sends zeb-edit a signal; zeb-edit acts on it
// once the editor has ended, as a shell does.
TEST_F(ZebEdit, ASignalThatEndsItKeepsWhatTheEditorSaved) {
  const std::string old_text = "古い\n";
  struct Case {
    const char* signal;
    std::string typed;
    int status;
    std::string after;  // the file
    bool kept;          // the text kept beside it too
  } cases[] = {
      {"HUP", "新しい\n", 128 + 1, crlf(sjis(old_text + "新しい\n")), false},
      {"TERM", "新しい\n", 128 + 15, crlf(sjis(old_text + "新しい\n")), false},
      // No one is left to ask whether to edit again: as when the user declines.
      {"HUP", "😀\n", 128 + 1, crlf(sjis(old_text + "〓\n")), true},
      // Ctrl-C and Ctrl-\ are the editor's: zeb-edit goes on.
      {"INT", "新しい\n", 0, crlf(sjis(old_text + "新しい\n")), false},
      {"QUIT", "新しい\n", 0, crlf(sjis(old_text + "新しい\n")), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.signal) + " " + c.typed);
    for (const std::string& name : others()) fs::remove_all(dir / name);
    fs::remove(dir / "runs");
    write_bytes(dir / kName, crlf(sjis(old_text)));
    write_bytes(dir / "type1", c.typed);
    write_bytes(dir / "signal1", c.signal);
    ProgramRun run = edit();
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(shown_bytes(file(kName)), shown_bytes(c.after));
    if (!c.kept) {
      EXPECT_EQ(others(), std::vector<std::string>{});
    } else {
      std::vector<std::string> kept = others();
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(file(kept[0]), old_text + c.typed);
    }
    EXPECT_FALSE(temporary_files_left());
  }
}

// An editor that puts a directory where its copy was leaves no text to write
// back: zeb-edit says so and leaves the file, and nothing empty beside it. What
// the directory holds is kept, as anything else the editor leaves.
TEST_F(ZebEdit, ADirectoryInPlaceOfTheCopyLeavesTheFileAsItWas) {
  const std::string before = crlf(sjis("古い\n"));
  struct Case {
    const char* what;
    std::string commands;
    bool kept;
  } cases[] = {
      {"an empty directory", "rm \"$f\"; mkdir \"$f\"", false},
      {"a directory with a file in it", "rm \"$f\"; mkdir \"$f\"; echo 'lost?' > \"$f/inner\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : others()) fs::remove_all(dir / name);
    fs::remove(dir / "runs");
    write_bytes(dir / kName, before);
    write_bytes(dir / "do1", c.commands);
    ProgramRun run = edit("C.UTF-8", "n\n\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(file("runs"), "1\n");
    EXPECT_EQ(file(kName), before);
    const std::string said = "zeb-edit: the editor left a directory in place of its copy of ./" + kName + "; ./" +
                             kName + " is as it was.\n";
    std::vector<std::string> kept = others();
    if (c.kept) {
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(file(kept[0] + "/" + kName + "/inner"), "lost?\n");
      EXPECT_EQ(run.output, said + "zeb-edit: the editor left " + kName + " in its copy's directory; it is kept in ./" +
                                kept[0] + "/" + kName + "\nPress Enter to go on. ");
    } else {
      EXPECT_EQ(kept, std::vector<std::string>{});
      EXPECT_EQ(run.output, said + "Press Enter to go on. ");
    }
    EXPECT_FALSE(temporary_files_left());
  }
}

// The editor ends without saving (the terminal went away, say), leaving its text
// in a file beside its copy: vim's swap file, nano's .save file. Such files go
// into a new directory beside the file, and are named; what holds nothing the
// user wrote goes with the copy.
TEST_F(ZebEdit, WhatTheEditorLeavesBesideItsCopyIsKept) {
  const std::string before = crlf(sjis("古い\n"));
  struct Case {
    const char* what;
    std::string commands;
    const char* signal;  // sent to zeb-edit before the editor ends
    int status;
    std::vector<std::string> kept;  // the names in the directory beside the file
  } cases[] = {
      {"vim's swap file, on a hangup", "printf 'b0VIM unsaved' > \"${f%/*}/.${f##*/}.swp\"", "HUP", 128 + 1,
       {"." + kName + ".swp"}},
      {"nano's rescue file, on SIGTERM", "printf 'unsaved\\n' > \"$f.save\"", "TERM", 128 + 15, {kName + ".save"}},
      {"two, after a normal end", "echo a > \"$f.save\"; mkdir \"${f%/*}/sub\"; echo b > \"${f%/*}/sub/x\"", nullptr,
       0, {kName + ".save", "sub"}},
      // A backup of the text as it was given, a lock that is a link, an empty file.
      {"nothing the user wrote",
       "cp \"$f\" \"$f~\"; ln -s user@host.1 \"${f%/*}/.#${f##*/}\"; : > \"${f%/*}/empty\"; mkdir \"${f%/*}/d\"",
       nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : others()) fs::remove_all(dir / name);
    for (const char* name : {"runs", "signal1"}) fs::remove(dir / name);
    write_bytes(dir / kName, before);
    write_bytes(dir / "do1", c.commands);
    if (c.signal) write_bytes(dir / "signal1", c.signal);
    ProgramRun run = edit("C.UTF-8", "\n");
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(file(kName), before);
    std::vector<std::string> beside = others();
    if (c.kept.empty()) {
      EXPECT_EQ(beside, std::vector<std::string>{});
      EXPECT_EQ(run.output, "");
    } else {
      ASSERT_EQ(beside.size(), 1u);
      EXPECT_TRUE(beside[0].starts_with(kName + ".") && fs::is_directory(dir / beside[0])) << beside[0];
      std::vector<std::string> inside;
      for (const auto& entry : fs::directory_iterator(dir / beside[0])) inside.push_back(entry.path().filename());
      std::sort(inside.begin(), inside.end());
      EXPECT_EQ(inside, c.kept);
      std::string said;
      for (const std::string& name : c.kept) {
        said += "zeb-edit: the editor left " + name + " in its copy's directory; it is kept in ./" + beside[0] + "/" +
                name + "\n";
      }
      // Ended by a signal, it waits for no one.
      EXPECT_EQ(run.output, said + (c.signal ? "" : "Press Enter to go on. "));
    }
    EXPECT_FALSE(temporary_files_left());
  }
}

// Run by zeb, zeb-edit notes each file it keeps in the file that zeb hands down
// to it, for zeb to name at its end: its kind and its full path, each ended by a
// NUL. ZEB_KEPT_NOTES gives the descriptor and the inode; under another file, or
// one of another user's, there is no note, nor any word of it.
TEST_F(ZebEdit, WhatItKeepsIsNotedForZeb) {
  const fs::path here = fs::canonical(dir.path());
  auto inode = [&](const char* name) {
    struct stat st {};
    EXPECT_EQ(::stat((dir / name).c_str(), &st), 0);
    return std::to_string(st.st_ino);
  };
  // zeb-edit with `notes` open for appending as descriptor 4.
  auto edit_noting = [&](const std::string& variable) {
    return run_program("/bin/sh", {"-c", "exec 4>>notes; exec \"$0\" \"$1\" 2>&1", zeb_edit_program(), kName},
                       "n\n\n",
                       {"LC_ALL=C.UTF-8", "TMPDIR=" + (dir / "tmp").string(), "VISUAL=./ed",
                        "ZEB_KEPT_NOTES=" + variable},
                       {.no_terminal = true});
  };
  write_bytes(dir / kName, crlf(sjis("古い\n")));
  write_bytes(dir / "type1", "😀\n");
  write_bytes(dir / "do1", "echo unsaved > \"$f.save\"");
  write_bytes(dir / "notes", "");
  ProgramRun run = edit_noting("4:" + inode("notes"));
  EXPECT_EQ(run.status, 1) << run.output;
  std::string copy, aside;
  for (const std::string& name : others()) (fs::is_directory(dir / name) ? aside : copy) = name;
  ASSERT_FALSE(copy.empty() || aside.empty()) << testing::PrintToString(others());
  EXPECT_EQ(shown_bytes(file("notes")),
            shown_bytes(std::string("copy") + '\0' + (here / ("./" + copy)).string() + '\0' + "editor" + '\0' +
                        (here / ("./" + aside + "/" + kName + ".save")).string() + '\0'));

  struct Case {
    const char* what;
    std::string variable;  // given `notes` of its own inode
    bool another_users;
  } refused[] = {
      {"another file's inode", "4:1", false},
      {"a descriptor that is not open", "5:" + inode("notes"), false},
      {"a descriptor the shell cannot reach", "12:" + inode("notes"), false},
      {"no inode", "4", false},
      {"a file of another user's", "", true},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    if (c.another_users && !running_as_root()) continue;
    for (const std::string& name : others()) fs::remove_all(dir / name);
    fs::remove(dir / "runs");
    write_bytes(dir / "notes", "");
    if (c.another_users) {
      ASSERT_EQ(::chown((dir / "notes").c_str(), kNobody, kNobody), 0);
    }
    run = edit_noting(c.another_users ? "4:" + inode("notes") : c.variable);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output.find("notes"), std::string::npos) << run.output;
    EXPECT_EQ(others().size(), 2u);
    EXPECT_EQ(file("notes"), "");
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
