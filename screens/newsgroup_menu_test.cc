#include "screens/newsgroup_menu.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "index/group_record.h"
#include "index/log_source.h"
#include "platform/console.h"
#include "tests/scratch_dir.h"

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
  // "テンポラリーファイルがオープンできません", where the cursor stands: no clear
  EXPECT_EQ(read_bytes("console.out"),
            "\x83" "e\x83\x93\x83|\x83\x89\x83\x8A\x81[\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x83I\x81[\x83v\x83\x93"
            "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n");
}

TEST(NewsgroupMenu, LinesOfAGroup) {
  GroupBytes bytes = encode(GroupRecord{"fj.rec.rail", 65535, 0});
  EXPECT_EQ(menu_line(bytes.data()), "    fj.rec.rail" + std::string(57, ' ') + " <65535>");  // 80 columns
  EXPECT_EQ(menu_line(bytes.data()).size(), 80u);
  bytes = encode(GroupRecord{"", 40000, 0});  // counts are unsigned
  EXPECT_EQ(menu_line(bytes.data()), std::string(4 + 68, ' ') + " <40000>");
}

}  // namespace
