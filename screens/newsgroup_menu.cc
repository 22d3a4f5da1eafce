#include "screens/newsgroup_menu.h"

#include <string_view>

#include "index/index_files.h"
#include "index/group_record.h"
#include "platform/fatal.h"
#include "platform/file.h"
#include "screens/article_list.h"
#include "terminal/terminal.h"

ListCursor menu_cursor;

namespace {

// "  Newsgroup選択", filled to 79 columns
constexpr std::string_view kTitle =
    "  Newsgroup\x91I\x91\xF0                                                                ";
static_assert(kTitle.size() == 79);

}  // namespace

std::string menu_line(const unsigned char* bytes) {
  GroupRecord group = decode_group(bytes);
  return "    " + fixed_width(group.name, 68) + " <" + std::to_string(group.count) + ">";
}

int newsgroup_menu(const LogSource& log) {
  File groups;
  if (!groups.open(kGroupListFile, "rb")) fatal_end(kGroupListNotOpened);
  PagedList list;
  list.records = &groups;
  list.record_size = GroupRecord::kSize;
  list.last_index = last_group_index;
  list.title = std::string(kTitle);
  list.line = menu_line;
  list.choose = [&](const unsigned char* bytes) { article_list(log, decode_group(bytes)); };
  list.leaving_ends_program = true;
  run_paged_list(list, menu_cursor);
  groups.close();
  return 0;
}
