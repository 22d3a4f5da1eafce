// ScannedArticles holds the scanner's records in memory, in log order, until the
// grouping pass writes them once, in group order. At most 65,535 records of 394
// bytes: about 26 MB. They lie in runs of records that follow one another in the
// log and in memory, where the threads that scanned them made them. Every text
// field holds zeros after its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "index/article_record.h"
#include "index/record_arena.h"

class File;

struct ScannedArticles {
  std::unique_ptr<RecordArena> arena;  // where the records lie
  std::vector<RecordRun> runs;
  uint32_t count = 0;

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
