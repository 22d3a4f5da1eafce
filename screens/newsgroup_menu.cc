#include "screens/newsgroup_menu.h"

#include <string_view>

#include "index/index_files.h"
#include "index/group_record.h"
#include "index/wide_layout.h"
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

std::string menu_line(const GroupRecord& group) {
  // A count of more than five digits takes its room from the name's field, which
  // a name never fills: the line keeps its 80 columns.
  std::string count = std::to_string(group.count);
  size_t name_width = 68 - (count.size() > 5 ? count.size() - 5 : 0);
  return "    " + fixed_width(group.name, name_width) + " <" + count + ">";
}

std::string menu_line(const unsigned char* bytes) { return menu_line(decode_group(bytes)); }

namespace {

GroupRecord decode_listed(const unsigned char* bytes) {
  return index_layout == IndexLayout::wide ? decode_wide_group(bytes) : decode_group(bytes);
}

}  // namespace

int newsgroup_menu(const LogSource& log) {
  File groups;
  if (!groups.open(kGroupListFile, "rb")) fatal_end(kGroupListNotOpened);
  PagedList list;
  list.records = &groups;
  list.record_size = index_layout == IndexLayout::wide ? WideGroup::kSize : GroupRecord::kSize;
  list.last_index = static_cast<uint32_t>(last_group_index);
  list.title = std::string(kTitle);
  list.line = [](const unsigned char* bytes) { return menu_line(decode_listed(bytes)); };
  list.choose = [&](const unsigned char* bytes) { article_list(log, decode_listed(bytes)); };
  list.leaving_ends_program = true;
  run_paged_list(list, menu_cursor);
  groups.close();
  return 0;
}
