// Old archives as they are: the Shift-JIS fixture logs made into every code and
// packing zeb reads, files and streams. Of each form zeb must make exactly the
// index files of the Shift-JIS log, byte for byte, and show the same screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/log_codes.h"
#include "tests/packed_bytes.h"
#include "tests/run_program.h"
#include "tests/scratch_dir.h"
#include "tests/terminal.h"

namespace {

namespace fs = std::filesystem;

struct Form {
  std::string name;
  std::string bytes;
  bool stream = false;  // handed over through a pipe
};

std::string packed(const char* tool_name, const std::string& plain) {
  for (const PackingTool& tool : packing_tools()) {
    if (std::string(tool.name) == tool_name) return packed_bytes(tool, plain);
  }
  ADD_FAILURE() << "no tool " << tool_name;
  return "";
}

std::vector<Form> forms_of(const std::string& sjis) {
  std::vector<Form> forms = {
      {"EUC-JP", in_code(sjis, LogCode::euc)},
      {"ISO-2022-JP", in_code(sjis, LogCode::jis)},
      {"UTF-8", in_code(sjis, LogCode::utf8)},
      {"EUC-JP in xz", packed("xz", in_code(sjis, LogCode::euc))},
      {"UTF-8 in gzip, as a stream", packed("gzip", in_code(sjis, LogCode::utf8)), true},
      {"ISO-2022-JP, as a stream", in_code(sjis, LogCode::jis), true},
  };
  for (const PackingTool& tool : packing_tools()) forms.push_back({tool.name, packed_bytes(tool, sjis)});
  return forms;
}

using Screen = std::vector<std::string>;

std::string shown(const Screen& screen) {
  std::string text;
  for (const std::string& row : screen) text += row + "\n";
  return text;
}

// Through the menu, two lists and the pager, back and on: "x" past an article's
// last page leads back to its list, "q" from a list to the menu.
const char* const kWalk[] = {"\r", "\r", "x", "x", "x", "q", "x", "\r", "xx", "\r", "x", "q", "xxxxx", "\r", "\r", "x"};

class LogForms : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    sjis = read_bytes(fs::path(ZEB_SOURCE_DIR) / "tests" / "fixtures" / (std::string(GetParam()) + ".log"));
    fs::create_directory(tmp);
    install_zeb(dir.path(), "");
  }

  // zeb on the log in `form`, until its menu is up; the index files then.
  void start(const Form& form) {
    write_bytes(dir / "news.log", form.bytes);
    t = std::make_unique<Terminal>(24, 80);
    t->start(form.stream ? "cat news.log | ./zeb /dev/stdin" : "exec ./zeb news.log",
             {"LC_ALL=C.UTF-8", "TMPDIR=" + tmp.string()}, dir.path());
    ASSERT_TRUE(t->wait_for([&] { return t->row(1).find("Newsgroup") != std::string::npos; }, 20000))
        << form.name << "\n" << t->screen();
    articles = read_bytes(dir / "zeb_temp.idx");
    groups = read_bytes(dir / "ng_list.idx");
  }

  // From the walk's last page: ESC to the list (the pager's first row is empty),
  // then the menu and the end.
  void leave() {
    t->send("\x1b");
    ASSERT_TRUE(t->wait_for([&] { return !t->row(1).empty(); })) << t->screen();
    t->send("qq");
    ASSERT_TRUE(t->wait_exit()) << t->screen();
    EXPECT_EQ(t->exit_status(), 0);
    EXPECT_TRUE(fs::is_empty(tmp));
  }

  ScratchDir dir;
  fs::path tmp = dir / "tmp";
  std::string sjis;
  std::unique_ptr<Terminal> t;
  std::string articles, groups;
};

TEST_P(LogForms, EveryFormGivesTheIndexFilesAndTheScreensOfTheShiftJisLog) {
  const fs::path fixtures = fs::path(ZEB_SOURCE_DIR) / "tests" / "fixtures";
  const std::string want_articles = read_bytes(fixtures / (std::string(GetParam()) + ".zeb_temp.idx"));
  const std::string want_groups = read_bytes(fixtures / (std::string(GetParam()) + ".ng_list.idx"));
  for (LogCode code : {LogCode::euc, LogCode::jis, LogCode::utf8}) ASSERT_EQ(back_from(sjis, code), sjis);

  // The Shift-JIS log first, as it always was: each screen of the walk once
  // nothing more comes.
  start({"Shift-JIS", sjis});
  ASSERT_TRUE(articles == want_articles && groups == want_groups) << "the Shift-JIS log's own index files differ";
  t->wait_quiet(200);
  std::vector<Screen> walk = {screen_rows(*t)};
  for (const char* keys : kWalk) {
    t->send(keys);
    t->wait_quiet(200);
    walk.push_back(screen_rows(*t));
  }
  leave();
  // The walk sees menus, lists and pages, not one screen over and over.
  EXPECT_GE(std::set<Screen>(walk.begin(), walk.end()).size(), 8u);

  for (const Form& form : forms_of(sjis)) {
    SCOPED_TRACE(form.name);
    start(form);
    EXPECT_TRUE(articles == want_articles) << articles.size() << " bytes of zeb_temp.idx";
    EXPECT_TRUE(groups == want_groups) << groups.size() << " bytes of ng_list.idx";
    for (size_t step = 0; step < walk.size(); ++step) {
      if (step > 0) t->send(kWalk[step - 1]);
      ASSERT_TRUE(t->wait_for([&] { return screen_rows(*t) == walk[step]; }))
          << "step " << step << ", wanted:\n" << shown(walk[step]) << "shown:\n" << t->screen();
    }
    leave();
  }
}

// `logcode` in zeb.cfg names the code the log is read in: "\xC2\xA1" is 臓 in
// EUC-JP and ¡ (which Shift-JIS lacks) in UTF-8, so zeb, told nothing, reads it
// as the Shift-JIS it may be too, half-width ﾂ and ｡.
TEST(LogCodeSetting, NamesTheCodeTheLogIsReadIn) {
  const struct {
    const char* cfg;
    const char* subject;
  } cases[] = {
      {"", "ﾂ｡"},
      {"logcode = auto\r\n", "ﾂ｡"},
      {"logcode = EUC\r\n", "臓"},
      {"LOGCODE = utf8\r\n", "〓"},
      {"logcode = sjis\r\n", "ﾂ｡"},
      {"logcode = jis\r\n", "〓〓"},
      {"logcode = shift_jis\r\n", "ﾂ｡"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cfg);
    ScratchDir dir;
    write_bytes(dir / "news.log", "=== <1> fj.a\r\nSubject: \xC2\xA1\r\n---\r\nbody\r\n");
    install_zeb(dir.path(), c.cfg);
    Terminal t;
    t.start("exec ./zeb news.log", {"LC_ALL=C.UTF-8"}, dir.path());
    ASSERT_TRUE(t.wait_for_text("fj.a")) << t.screen();
    t.send("\r");
    ASSERT_TRUE(t.wait_for([&] { return t.row(2).find(c.subject) != std::string::npos; })) << t.screen();
    t.send("qq");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LogForms, testing::Values("mixed_crlf", "plain_lf"));

}  // namespace
