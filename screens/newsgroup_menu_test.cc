#include "screens/newsgroup_menu.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "index/group_record.h"
#include "logs/log_source.h"
#include "platform/console.h"
#include "tests/scratch_dir.h"
#include "tests/sjis_text.h"

namespace {

TEST(NewsgroupMenuDeathTest, AGroupListThatCannotBeOpenedEndsTheProgram) {
  ScratchDir dir;
  EXPECT_EXIT(
      {
        int fd = ::open("console.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        setenv("LC_ALL", "C", 1);
        console_init(-1, fd);
        write_bytes("news.log", "=== <1> fj.a\r\n---\r\n");
        newsgroup_menu(LogSource("news.log"), IndexFiles{});
        std::exit(0);
      },
      testing::ExitedWithCode(1), "");
  // Where the cursor stands: no clear.
  EXPECT_EQ(read_bytes("console.out"), sjis("テンポラリーファイルがオープンできません\n"));
}

// 80 columns whatever the count: one of more than five digits, which only the
// wide layout holds, takes its room from the name's field, which no name fills.
TEST(NewsgroupMenu, LinesOfAGroup) {
  const std::string longest(39, 'n');  // the most the name's field holds
  const struct {
    GroupRecord group;
    std::string line;
  } cases[] = {
      {{"fj.rec.rail", 65535, 0}, "    fj.rec.rail" + std::string(57, ' ') + " <65535>"},
      {{"", 40000, 0}, std::string(4 + 68, ' ') + " <40000>"},  // counts are unsigned
      {{"fj.a", 7, 0}, "    fj.a" + std::string(64, ' ') + " <7>"},
      {{"fj.big", 1'000'000, 0}, "    fj.big" + std::string(60, ' ') + " <1000000>"},
      {{longest, 5'000'000'000, 0}, "    " + longest + std::string(24, ' ') + " <5000000000>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(menu_line(c.group), c.line);
    EXPECT_LE(menu_line(c.group).size(), 80u);
  }
  // The standard layout's record, decoded.
  EXPECT_EQ(menu_line(decode_group(encode(cases[0].group).data())), cases[0].line);
}

}  // namespace
