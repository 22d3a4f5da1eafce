/*
 * Writes small zeb.cfg files into a temporary directory, has get_setting(0, path) parse them into
 * the globals settings, vsize and thread, and compares those with tables of expected results.
 * Number 0 loads; the other numbers read what the globals hold at that moment, so a test loads a
 * file or fills settings before it asks for one. The globals outlive a test, which is why stale
 * values are planted before a load: a default that was not restored then shows. Later tests cover
 * the path of the file, the quoting of the editor command, once through a real shell, and the
 * example configuration.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "text/sjis.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

// googletest finds this by argument-dependent lookup when a comparison of two records fails, so it
// has to stay in the namespace of Settings, outside the unnamed one below. A field added to
// Settings needs a line here, or a mismatch in it prints two records that look alike.
void PrintTo(const Settings& s, std::ostream* os) {
  // PrintToString puts the value in quotes and escapes unprintable bytes, so trailing blanks, a
  // stray CR or half a Shift-JIS character can be seen in the failure text.
  auto field = [os](const char* name, const std::string& value) {
    *os << "\n  " << name << " = " << testing::PrintToString(value);
  };
  field("editor", s.editor);
  field("padfile", s.padfile);
  field("tempfile", s.tempfile);
  field("quote", s.quote);
  field("fol_fwd", s.fol_fwd);
  field("fol_in", s.fol_in);
  field("fol_back", s.fol_back);
  field("rpl_fwd", s.rpl_fwd);
  field("rpl_in", s.rpl_in);
  field("rpl_back", s.rpl_back);
  *os << "\n  ambiguous = " << static_cast<int>(s.ambiguous);
  *os << "\n  logcode = " << static_cast<int>(s.logcode);
}

namespace {

// A fresh directory that stands in for the program's own, with zeb.cfg written
// into it byte for byte.
class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string; only
    // afterwards does it hold the real name that dir_ takes over.
    std::string pattern = (fs::temp_directory_path() / "zeb_settings_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Replaces the file of the previous case. The string is written by its length, so a NUL inside
  // it reaches the disk, and the stream closes on return, before the loader opens the file.
  void write_cfg(const std::string& bytes) {
    std::ofstream out(dir_ / "zeb.cfg", std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // No such program is ever created: just the directory part of this path counts for finding
  // zeb.cfg.
  std::string program() const { return (dir_ / "zeb").string(); }

  // Loads through the accessor as the driver does, over leftovers of an earlier run.
  void load(const std::string& cfg) {
    write_cfg(cfg);
    // A field that the file does not name must come back empty, not as "stale". The -1 in vsize
    // serves the same end: without a vsize line the tests expect 23.
    settings = Settings{.editor = "stale", .rpl_back = "stale"};
    vsize = -1;
    // Clears a 1 left by an earlier case, so that a later 1 can only come from this file.
    thread = 0;
    get_setting(0, program());
  }

  fs::path dir_;
};

TEST_F(SettingsTest, ReadsTheFileIntoTheRecord) {
  // The first trail byte, 0x4C, is also an ASCII "L": folding case in values as in keys would
  // damage the character.
  const std::string kanji = "\x8B\x4C\x8E\x96";  // two double-byte characters
  // Fields left out of want must be at their defaults. The long lines count the key too: "fol_in="
  // is 7 bytes, so 248 more make 255 and "editor=vi" is read as a line of its own. With "padfile="
  // and 247 bytes the remainder is an empty line, and the value is then cut to 127. A cut never
  // splits a character: quote holds 4 bytes, so "abc" plus a two-byte character keeps just "abc".
  struct Case {
    const char* what;
    std::string cfg;
    Settings want;
    int16_t vsize = 23;
  } cases[] = {
      {"empty file", "", {}},
      {"blanks around the equals sign vanish", "editor = vi\n", {.editor = "vi"}},
      {"tabs too", "\teditor\t=\tvi\t\n", {.editor = "vi"}},
      {"keys in any case", "EDITOR=ed\nPadFile=pad\nTEMPfile=tmp\n",
       {.editor = "ed", .padfile = "pad", .tempfile = "tmp"}},
      {"slashes in a path are kept", "padfile = /home/user/news/zeb.pad\n",
       {.padfile = "/home/user/news/zeb.pad"}},
      {"quoted blank kept", "quote = \"> \"\n", {.quote = "> "}},
      {"unquoted words run together", "fol_back = see you  soon\n", {.fol_back = "seeyousoon"}},
      {"quotes may open and close mid-value", "rpl_in = Dear\" \"$F\",\t\"\\n\n",
       {.rpl_in = "Dear $F,\t\\n"}},
      {"a quoted key", "\"rpl_fwd\"=x\n", {.rpl_fwd = "x"}},
      {"each of the templates", "fol_fwd=1\nfol_in=2\nfol_back=3\nrpl_fwd=4\nrpl_in=5\nrpl_back=6\n",
       {.fol_fwd = "1", .fol_in = "2", .fol_back = "3", .rpl_fwd = "4", .rpl_in = "5", .rpl_back = "6"}},
      {"Shift-JIS kept byte for byte", "rpl_in = \"$F " + kanji + "\"\n", {.rpl_in = "$F " + kanji}},
      {"comment", "# editor = ed\n", {}},
      {"comment after blanks", "   #editor=ed\n", {}},
      {"a # later in a line is no comment", "quote=#\n", {.quote = "#"}},
      {"further equals signs stay in the value", "fol_in = a=b = c\n", {.fol_in = "a=b=c"}},
      {"empty value", "editor =\n", {}},
      {"line without an equals sign", "editor vi\n", {}},
      {"unknown key", "colour = red\neditorx = vi\n", {}},
      {"last one wins", "editor=vi\nquote=>\neditor=ed\nquote=\n", {.editor = "ed"}},
      {"last line without a line feed", "editor=vi\nquote=>>", {.editor = "vi", .quote = ">>"}},
      {"CR LF line ends", "editor = vi\r\nquote = \"> \"\r\nvsize = 20\r\n",
       {.editor = "vi", .quote = "> "}, 20},
      {"0x1A ends the file", "editor=vi\n\x1Aquote=>\n", {.editor = "vi"}},
      {"a NUL ends the line", "quote=ab\0cd\nx\0=\"\nvsize = 20\n"s, {.quote = "ab"}, 20},

      // An open quote runs on: the vsize line's key becomes "vsize " and is no key;
      // the quote that opens the editor line closes it again.
      {"unmatched quote carries over", "quote = \"> \nvsize = 20\n\" editor = vi\n",
       {.editor = "vi", .quote = "> "}},
      {"a value ends at the line feed, also inside quotes", "fol_in=\"a\nb=c\"\n", {.fol_in = "a"}},
      // A line without "=" is passed over whole, its quote included.
      {"no quote counted on a line without an equals sign", "\"stray\nvsize = 20\n", {}, 20},
      // A comment is compacted before it is known to be one.
      {"a comment's quote counts", "# a \"quote = here\nvsize = 20\n\"x = 1\nvsize = 21\n", {}, 21},

      // A part of 255 bytes ends where the read stopped, and the rest of the line
      // is a line of its own.
      {"line over 255 bytes read in parts", "fol_in=" + std::string(248, 'a') + "editor=vi\n",
       {.editor = "vi", .fol_in = std::string(248, 'a')}},
      {"rest of a long line without an equals sign", "rpl_in=" + std::string(248, 'b') + "tail\n",
       {.rpl_in = std::string(248, 'b')}},
      {"a line of exactly 255 bytes", "padfile=" + std::string(247, 'p') + "\neditor=vi\n",
       {.editor = "vi", .padfile = std::string(127, 'p')}},

      {"editor cut to 14 bytes", "editor=/usr/bin/emacsclient\n", {.editor = "/usr/bin/emacs"}},
      {"quote cut to 4 bytes", "quote=\">>>> \"\n", {.quote = ">>>>"}},
      {"no half character kept", "quote=abc" + kanji + "\n", {.quote = "abc"}},
      {"a whole character kept", "quote=ab" + kanji + "\n", {.quote = "ab" + kanji.substr(0, 2)}},
      {"path cut at a character boundary", "tempfile=" + std::string(126, 't') + kanji + "\n",
       {.tempfile = std::string(126, 't')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(c.cfg);
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the trace names
    // the row.
    EXPECT_EQ(settings, c.want);
    EXPECT_EQ(vsize, c.vsize);
  }
}

TEST_F(SettingsTest, ReadsVsizeAsASignedDecimalIn16Bits) {
  // One optional sign, then digits up to the first other character; no digits give 0, not the
  // default 23. Larger numbers wrap to 16 bits: 70000 - 65536 = 4464, and 32768 becomes -32768.
  struct Case {
    const char* value;
    int16_t want;
  } cases[] = {
      {"20", 20},     {"030", 30},      {"50rows", 50},    {"rows", 0},      {"", 0},
      {"-5", -5},     {"+7", 7},        {"-", 0},          {"+-3", 0},       {"1x2", 1},
      {"0", 0},       {"32767", 32767}, {"32768", -32768}, {"65536", 0},     {"70000", 4464},
      {"\" 20\"", 0},  // a quoted blank stays in the value and is no digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    load(std::string("vsize = ") + c.value + "\n");
    EXPECT_EQ(vsize, c.want);
  }
}

TEST_F(SettingsTest, ThreadIsOnOnlyForOn) {
  // The value is compared whole and without regard to case after unquoted blanks are dropped: "o
  // n" is on, while "onn" and the quoted " on" are not. Each thread line decides anew, so a later
  // "no" undoes an earlier "on".
  struct Case {
    const char* cfg;
    uint16_t want;
  } cases[] = {
      {"thread = on\n", 1},   {"THREAD=On\n", 1},  {"thread = o n\n", 1}, {"thread=off\n", 0},
      {"thread=onn\n", 0},    {"thread=\n", 0},    {"thread=1\n", 0},     {"thread=on\nthread=no\n", 0},
      {"thread=\" on\"\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cfg);
    load(c.cfg);
    EXPECT_EQ(thread, c.want);
    // A thread line must leave the record and vsize at their defaults.
    EXPECT_EQ(settings, Settings{});
    EXPECT_EQ(vsize, 23);
  }
}

TEST_F(SettingsTest, AmbiguousIsNarrowWideOrAuto) {
  // An unknown word is not skipped but sets automatic, even after a valid line: "wide" followed by
  // "nonsense" ends as automatic. Numbers and longer words such as "wider" count as unknown.
  struct Case {
    const char* cfg;
    Ambiguous want;
  } cases[] = {
      {"", Ambiguous::automatic},           {"ambiguous = wide\n", Ambiguous::wide},
      {"ambiguous = narrow\n", Ambiguous::narrow}, {"AMBIGUOUS=Wide\n", Ambiguous::wide},
      {"ambiguous = auto\n", Ambiguous::automatic}, {"ambiguous = w i d e\n", Ambiguous::wide},
      {"ambiguous = 2\n", Ambiguous::automatic},    {"ambiguous = wider\n", Ambiguous::automatic},
      {"ambiguous =\n", Ambiguous::automatic},
      {"ambiguous = wide\nambiguous = nonsense\n", Ambiguous::automatic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cfg);
    load(c.cfg);
    EXPECT_EQ(settings, Settings{.ambiguous = c.want});
  }
}

TEST_F(SettingsTest, LogcodeIsACodeOrAuto) {
  // Quotes and unquoted blanks are gone before the comparison, so "u t f 8" matches; a hyphen
  // stays, so "utf-8" does not and falls back to automatic.
  struct Case {
    const char* cfg;
    LogCodeSetting want;
  } cases[] = {
      {"", LogCodeSetting::automatic},
      {"logcode = sjis\n", LogCodeSetting::sjis},
      {"logcode = euc\n", LogCodeSetting::euc},
      {"logcode = jis\n", LogCodeSetting::jis},
      {"logcode = utf8\n", LogCodeSetting::utf8},
      {"LogCode = EUC\r\n", LogCodeSetting::euc},
      {"logcode = \"Utf8\"\n", LogCodeSetting::utf8},
      {"logcode = u t f 8\n", LogCodeSetting::utf8},
      {"logcode = auto\n", LogCodeSetting::automatic},
      {"logcode = utf-8\n", LogCodeSetting::automatic},
      {"logcode = euc-jp\n", LogCodeSetting::automatic},
      {"logcode = shift_jis\n", LogCodeSetting::automatic},
      {"logcode =\n", LogCodeSetting::automatic},
      {"logcode = jis\nlogcode = nonsense\n", LogCodeSetting::automatic},
      {"# logcode = jis\n", LogCodeSetting::automatic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cfg);
    load(c.cfg);
    EXPECT_EQ(settings, Settings{.logcode = c.want});
  }
}

TEST_F(SettingsTest, MissingFileLeavesTheDefaults) {
  settings = Settings{.editor = "stale", .quote = ">"};
  vsize = 40;
  // No file has been written to the fresh directory, yet the load still has to reset everything.
  get_setting(0, program());
  EXPECT_EQ(settings, Settings{});
  EXPECT_EQ(vsize, 23);
  EXPECT_EQ(get_setting(7), "");
  // Empty editor, the separating blank, then the empty path as a pair of quotes.
  EXPECT_EQ(get_setting(5), " ''");
}

// On Linux a directory can be opened for reading and fails only at the first read, so this reaches
// a different failure from a missing file, with the same result expected.
TEST_F(SettingsTest, AFolderNamedZebCfgCountsAsMissing) {
  fs::create_directory(dir_ / "zeb.cfg");
  vsize = 40;
  get_setting(0, program());
  EXPECT_EQ(vsize, 23);
}

TEST(SettingsPath, IsTheProgramsDirectoryAndZebCfg) {
  // The cut is at the last slash, so the dot in "/opt/zeb.d" does no harm. Without a slash the
  // directory part is empty, and "zeb" gives "/zeb.cfg" in the root, not a file in the current
  // directory.
  struct Case {
    const char* program;
    const char* want;
  } cases[] = {
      {"/usr/local/bin/zeb", "/usr/local/bin/zeb.cfg"},
      {"/zeb", "/zeb.cfg"},
      {"zeb", "/zeb.cfg"},
      {"./build/zeb", "./build/zeb.cfg"},
      {"/opt/zeb.d/zeb", "/opt/zeb.d/zeb.cfg"},
      {"", "/zeb.cfg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settings_path(c.program), c.want) << c.program;
  }
}

TEST_F(SettingsTest, GivesEachSettingByNumber) {
  load("editor=vi\npadfile=/home/u/zeb.pad\ntempfile=/tmp/r.txt\nquote=>\n"
       "fol_fwd=ff\nfol_in=fi\nfol_back=fb\nrpl_fwd=rf\nrpl_in=ri\nrpl_back=rb\n");
  // Every loaded value is different, so two swapped numbers would show. 5 and 6 join the editor
  // with the quoted padfile and tempfile; 4 and numbers out of range give an empty string.
  struct Case {
    int number;
    const char* want;
  } cases[] = {
      {1, "vi"},  {2, "/home/u/zeb.pad"}, {3, "/tmp/r.txt"},
      {4, ""},    {5, "vi '/home/u/zeb.pad'"},        {6, "vi '/tmp/r.txt'"},
      {7, ">"},   {8, "ff"},  {9, "fi"},  {10, "fb"}, {11, "rf"}, {12, "ri"}, {13, "rb"},
      {14, ""},   {-1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(get_setting(c.number), c.want) << c.number;
  }
}

TEST_F(SettingsTest, EditorCommandQuotesThePathForTheShell) {
  // Inside single quotes the shell treats every character but the quote itself literally. A quote
  // in the path therefore closes the string, adds \' and opens it again: the path ' alone becomes
  // ''\'''.
  struct Case {
    const char* editor;
    const char* path;
    const char* want;
  } cases[] = {
      {"vi", "my pad's $(touch x).txt", "vi 'my pad'\\''s $(touch x).txt'"},
      {"vi", "'", "vi ''\\'''"},
      {"vi", "", "vi ''"},
      {"", "pad", " 'pad'"},
      {"emacs -nw", "a\\b", "emacs -nw 'a\\b'"},  // the editor as written, backslashes kept
  };
  for (const Case& c : cases) {
    // Filled directly, without a file, so the parser's own handling of quotes and blanks plays no
    // part. One path in both fields lets 5 and 6 share an expected text.
    settings = Settings{.editor = c.editor, .padfile = c.path, .tempfile = c.path};
    EXPECT_EQ(get_setting(5), c.want) << c.path;
    EXPECT_EQ(get_setting(6), c.want) << c.path;
  }
}

// Through the shell itself: the path has to arrive as the one argument, and its
// command substitution must not run.
TEST_F(SettingsTest, EditorCommandGivesTheShellThePathAsOneArgument) {
  std::string path = (dir_ / "it's a \"pad\" $(echo run) `echo run` ;x*").string();
  // printf repeats %s for further arguments and puts nothing between them, so a path split at its
  // blanks would come out without them and differ from the original.
  settings = Settings{.editor = "printf %s", .padfile = path};
  FILE* shell = popen(get_setting(5).c_str(), "r");
  ASSERT_NE(shell, nullptr);
  std::string out;
  char chunk[256];
  while (size_t n = fread(chunk, 1, sizeof chunk, shell)) out.append(chunk, n);
  // Called after the output is read to its end; it waits for the shell and also gives its exit
  // status.
  EXPECT_EQ(pclose(shell), 0);
  EXPECT_EQ(out, path);
}

TEST_F(SettingsTest, ShippedFileLoads) {
  // Calls get_setting itself afterwards, since load() would overwrite the copied file.
  fs::copy_file(ZEB_SOURCE_DIR "/examples/zeb.cfg", dir_ / "zeb.cfg");
  get_setting(0, program());
  EXPECT_EQ(get_setting(1), "zeb-edit");
  EXPECT_EQ(get_setting(7), "> ");
  EXPECT_NE(get_setting(2), "");
  EXPECT_NE(get_setting(3), "");
  EXPECT_NE(get_setting(2), get_setting(3));
  EXPECT_EQ(vsize, 23);
  // The capacity counts one byte more than the longest value kept: 15 for the editor, which holds
  // 14.
  struct Field {
    int number;
    size_t capacity;
  } fields[] = {{1, 15}, {2, 128}, {3, 128}, {7, 5}, {8, 256}, {9, 256},
                {10, 256}, {11, 256}, {12, 256}, {13, 256}};
  for (const Field& f : fields) {
    std::string value = get_setting(f.number);
    SCOPED_TRACE(f.number);
    // From 8 on these are the six reply and follow-up templates, none of which may be empty in the
    // example file.
    if (f.number >= 8) {
      EXPECT_NE(value, "");
    }
    // A cut value is capacity - 1 bytes long, or one less at a character boundary.
    EXPECT_LT(value.size() + 2, f.capacity);
    // A 0x5C trail byte would be read as the start of an escape by the templates.
    for (size_t i = 0; i < value.size(); ++i) {
      // In Shift-JIS 0x5C can also be the second byte of a character, as in 0x95 0x5C; a backslash
      // meant as an escape has to stand alone, which is type 0 here.
      if (value[i] == '\\') {
        EXPECT_EQ(byte_type_at(value, i), 0) << "byte " << i;
      }
    }
  }
}

}  // namespace
