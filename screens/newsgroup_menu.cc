/*
 * Runs the first screen: each row is a group record read by index from a duplicate of the grouping
 * pass's file. Choosing a row reads its record again and runs the article list inside the
 * callback, so the menu's handle and cursor wait unchanged until it returns.
 */
#include "screens/newsgroup_menu.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "index/index_files.h"
#include "index/index_reader.h"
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
  // For 1,000,000 the name gets 66 columns: 4 + 66 + 2 + 7 + 1 = 80.
  size_t name_width = 68 - (count.size() > 5 ? count.size() - 5 : 0);
  return "    " + fixed_width(group.name, name_width) + " <" + count + ">";
}

int newsgroup_menu(const LogSource& log, const IndexFiles& files) {
  File groups;
  if (!groups.open_duplicate(files.groups, "rb")) fatal_end(kGroupListNotOpened);
  PagedList list;
  // The count is one more than the last index, added in 64 bits so that it cannot wrap.
  list.count = last_group_index + uint64_t{1};
  list.title = std::string(kTitle);
  list.line = [&](uint64_t index) -> std::optional<std::string> {
    const std::optional<GroupRecord> group = read_group(groups, files.layout, index);
    if (!group) return std::nullopt;
    return menu_line(*group);
  };
  list.choose = [&](uint64_t index) {
    if (const std::optional<GroupRecord> group = read_group(groups, files.layout, index)) article_list(log, *group, files);
  };
  list.leaving_ends_program = true;
  run_paged_list(list, menu_cursor);
  groups.close();
  return 0;
}
