// The index files read back by the screens, in the layout the scanner chose
// (IndexFiles::layout): the group list's records, and a group's articles, whose texts
// in the wide layout come from the log itself.
#pragma once

#include <cstdint>
#include <optional>

#include "index/article_record.h"
#include "index/group_record.h"
#include "index/index_files.h"

class File;

// Group k of the group list file; nothing where it cannot be read.
std::optional<GroupRecord> read_group(File& groups, IndexLayout layout, uint64_t k);

// Article i of `group`, from the article index file and, in the wide layout, the
// log; nothing where it cannot be read.
std::optional<ArticleRecord> read_group_article(File& index, IndexLayout layout, File& log, const GroupRecord& group,
                                                uint64_t i);
