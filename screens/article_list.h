// The article list: one newsgroup's articles, one per row with its screen lines,
// From and Subject. Enter shows the article; ESC or "q" goes back to the menu.
#pragma once

#include <string>

#include "index/article_record.h"
#include "index/group_record.h"
#include "index/index_files.h"
#include "screens/paged_list.h"

class LogSource;

extern ListCursor article_cursor;

// Opens the article index (of its own, on the file `files` holds, read in its
// layout) and the log on every entry and closes both on leaving; ends the program when either
// cannot be opened.
int article_list(const LogSource& log, const GroupRecord& group, const IndexFiles& files);

// An article's line: "<%5.5d> %-15.15s  %-55.55s" with its lines, From and Subject;
// more than 99,999 lines are shown as lines_field gives them.
std::string article_line(const ArticleRecord& article);
// The lines in five columns: a count of more than five digits in thousands
// ("0123k" for 123,456), millions ("0012M") or more, cut down to the unit.
std::string lines_field(int64_t lines);
