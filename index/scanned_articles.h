// ScannedArticles holds what the scanner made of the log until the grouping pass
// writes the index, and the index files it made, open. For the standard layout,
// the records themselves, in log order: at most 65,535 of 394 bytes, about 26 MB,
// in runs of records that follow one another in the log and in memory, where the
// threads that scanned them made them; every text field holds zeros after its
// text. For the wide layout (wide_layout.h), the entries already written into the
// scratch file, and each article's group: 4 bytes an article in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "index/article_record.h"
#include "index/group_names.h"
#include "index/index_files.h"
#include "index/record_arena.h"
#include "platform/file.h"

// The entries themselves are in the scratch file (IndexFiles::scratch), in log
// order.
struct WideArticles {
  bool failed = false;             // a write of the entries failed: the disk is full
  std::vector<uint32_t> group_of;  // each article's group, by seq
  GroupNames groups;               // in the order of their first article
  std::vector<uint64_t> counts;    // each group's articles
};

struct ScannedArticles {
  std::unique_ptr<RecordArena> arena;  // where the records lie
  std::vector<RecordRun> runs;
  uint64_t count = 0;
  // Set, with no records above, where the log needs the wide layout.
  std::unique_ptr<WideArticles> wide;
  // The article index file, empty, for the grouping pass to fill (or, where it
  // fails, to take the records as they stand); for the wide layout, the scratch
  // file with the entries.
  IndexFiles files;

  // Each record's bytes in log order.
  template <typename Each>
  void for_each(Each each) const {
    for (const RecordRun& run : runs) {
      for (const ArticleBytes& record : run) each(record);
    }
  }
};

// Writes the records in log order, as the scanner's index file holds them; false
// when the file did not take them whole.
bool write_in_log_order(const ScannedArticles& articles, File& index);
