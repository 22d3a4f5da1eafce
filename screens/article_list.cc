/*
 * Runs the article list of one group on the shared paged list. Two callbacks turn a row's index
 * into an article record, read anew each time through handles that stay open until run_paged_list
 * returns; one formats the record as an 80-column line, the other hands it to the pager with the
 * same log handle. Both handles are closed only after the list is left, since the callbacks hold
 * them by reference.
 */
#include "screens/article_list.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "index/article_record.h"
#include "index/index_files.h"
#include "index/index_reader.h"
#include "logs/log_source.h"
#include "platform/fatal.h"
#include "platform/file.h"
#include "screens/pager.h"
#include "terminal/terminal.h"

ListCursor article_cursor;

namespace {

// "ログファイルがオープン出来ません\n"
constexpr std::string_view kLogNotOpened =
    "\x83\x8D\x83O\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x83I\x81[\x83v\x83\x93\x8Fo\x97\x88\x82\xDC\x82\xB9\x82\xF1\n";

}  // namespace

std::string lines_field(int64_t lines) {
  char field[32];
  if (lines <= 99999) {
    std::snprintf(field, sizeof field, "%5.5lld", static_cast<long long>(lines));
    return field;
  }
  const char* unit = "kMGTPE";
  lines /= 1000;
  // Each round cuts three digits, without rounding, and moves one unit on: 10,000,000 becomes
  // 10,000k, then 10M, shown as "0010M".
  while (lines > 9999) {
    lines /= 1000;
    ++unit;
  }
  std::snprintf(field, sizeof field, "%4.4lld%c", static_cast<long long>(lines), *unit);
  return field;
}

std::string article_line(const ArticleRecord& article) {
  return "<" + lines_field(article.lines) + "> " + fixed_width(article.from, 15) + "  " + fixed_width(article.subject, 55);
}

int article_list(const LogSource& source, const GroupRecord& chosen, const IndexFiles& files) {
  const GroupRecord group = chosen;
  File index;
  if (!index.open_duplicate(files.articles, "rb")) fatal_end(kIndexNotOpened);
  File log;
  if (!source.open(log)) fatal_end(kLogNotOpened);
  PagedList list;
  // A paged list needs at least one entry, so an empty group still asks for entry 0.
  list.count = std::max<uint64_t>(group.count, 1);
  list.title = "  " + fixed_width(group.name, 78);
  list.line = [&](uint64_t i) -> std::optional<std::string> {
    const std::optional<ArticleRecord> article = read_group_article(index, files.layout, log, group, i);
    if (!article) return std::nullopt;
    return article_line(*article);
  };
  list.choose = [&](uint64_t i) {
    if (const std::optional<ArticleRecord> article = read_group_article(index, files.layout, log, group, i)) {
      show_article(*article, log);
    }
  };
  run_paged_list(list, article_cursor);
  index.close();
  log.close();
  return 0;
}
