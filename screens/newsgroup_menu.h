// The newsgroup menu: the first screen, a paged list of the log's newsgroups with
// their article counts. Enter opens a group's article list; ESC or "q" leaves.
#pragma once

#include <string>

#include "index/group_record.h"
#include "index/index_files.h"
#include "screens/paged_list.h"

class LogSource;

extern ListCursor menu_cursor;

// Reads the group list and the article index from the files the grouping pass
// holds, never by their names, which others may have taken by now. Keeps the
// group list file open until the user leaves; ends the program when it cannot be
// opened.
int newsgroup_menu(const LogSource& log, const IndexFiles& files);

// A group's line: "    %-68.68s <%d>" with its name and its count, unsigned; a
// count of more than five digits takes its room from the name's field.
std::string menu_line(const GroupRecord& group);
