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
        newsgroup_menu(LogSource("news.log"));
        std::exit(0);
      },
      testing::ExitedWithCode(1), "");
  // Where the cursor stands: no clear.
  EXPECT_EQ(read_bytes("console.out"), sjis("テンポラリーファイルがオープンできません\n"));
}

TEST(NewsgroupMenu, LinesOfAGroup) {
  GroupBytes bytes = encode(GroupRecord{"fj.rec.rail", 65535, 0});
  EXPECT_EQ(menu_line(bytes.data()), "    fj.rec.rail" + std::string(57, ' ') + " <65535>");  // 80 columns
  EXPECT_EQ(menu_line(bytes.data()).size(), 80u);
  bytes = encode(GroupRecord{"", 40000, 0});  // counts are unsigned
  EXPECT_EQ(menu_line(bytes.data()), std::string(4 + 68, ' ') + " <40000>");
}

}  // namespace
