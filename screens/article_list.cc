#include "screens/article_list.h"

#include <cstdio>
#include <string_view>

#include "index/article_record.h"
#include "index/index_files.h"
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

std::string article_line(const unsigned char* bytes) { return article_line(decode_article(bytes)); }

int article_list(const LogSource& source, const GroupRecord& chosen) {
  const GroupRecord group = chosen;
  File index;
  if (!index.open(kArticleIndexFile, "rb")) fatal_end(kIndexNotOpened);
  File log;
  if (!source.open(log)) fatal_end(kLogNotOpened);
  PagedList list;
  list.records = &index;
  list.record_size = ArticleRecord::kSize;
  list.base = group.first;
  list.last_index = group.count == 0 ? 0 : group.count - 1u;
  list.end = group.count;
  list.title = "  " + fixed_width(group.name, 78);
  list.line = [](const unsigned char* bytes) { return article_line(bytes); };
  list.choose = [&](const unsigned char* bytes) { show_article(decode_article(bytes), log); };
  run_paged_list(list, article_cursor);
  index.close();
  log.close();
  return 0;
}
