// The newsgroup menu: the first screen, a paged list of the log's newsgroups with
// their article counts. Enter opens a group's article list; ESC or "q" leaves.
#pragma once

#include <string>

#include "index/group_record.h"
#include "screens/paged_list.h"

class LogSource;

extern ListCursor menu_cursor;

// Keeps the group list file open until the user leaves; ends the program when it
// cannot be opened.
int newsgroup_menu(const LogSource& log);

// A group's line: "    %-68.68s <%d>" with its name and its count, unsigned.
std::string menu_line(const GroupRecord& group);
