#include "screens/newsgroup_menu.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "index/index_files.h"
#include "index/group_record.h"
#include "platform/fatal.h"
#include "platform/file.h"
#include "screens/article_list.h"
#include "screens/fixed_records.h"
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
  auto group_at = [&](uint64_t index) { return read_fixed_record<GroupRecord::kSize>(groups, 0, index); };
  PagedList list;
  list.count = last_group_index + uint64_t{1};
  list.title = std::string(kTitle);
  list.line = [&](uint64_t index) -> std::optional<std::string> {
    const std::optional<GroupBytes> bytes = group_at(index);
    if (!bytes) return std::nullopt;
    return menu_line(bytes->data());
  };
  list.choose = [&](uint64_t index) {
    if (const std::optional<GroupBytes> bytes = group_at(index)) article_list(log, decode_group(bytes->data()));
  };
  list.leaving_ends_program = true;
  run_paged_list(list, menu_cursor);
  groups.close();
  return 0;
}
