// An article's header block read the scanner's way, from the line after its
// separator up to its "---" line: the texts of the header lines it takes go into
// the record's fields. The scan makes its records with it, and the wide layout,
// which keeps no texts, reads them again with it when an article is shown.
#pragma once

#include <cstdint>

#include "index/article_record.h"

class LogReader;

enum class HeaderRead { kept, cancelled, given_up };

// Reads header lines until "---" or the end of the log, adding one to `lines` for
// each. A cancel marker drops the article; a line that begins past `give_up`
// ends the read at once. With no record, only the lines are read and counted.
HeaderRead read_header_fields(LogReader& reader, int64_t give_up, ArticleBytes* record, int64_t& lines);
