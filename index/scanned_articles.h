// ScannedArticles holds the scanner's records in memory, in log order, until the
// grouping pass writes them once, in group order. At most 65,535 records of 394
// bytes: about 26 MB. They lie in runs of records that follow one another in the
// log, so that a growing scan never moves what it has already made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "index/article_record.h"

class File;

struct ScannedArticles {
  std::vector<std::vector<ArticleBytes>> runs;
  uint32_t count = 0;

  // Each record's bytes in log order.
  template <typename Each>
  void for_each(Each each) const {
    for (const std::vector<ArticleBytes>& run : runs) {
      for (const ArticleBytes& record : run) each(record);
    }
  }
};

// Writes the records in log order, as the scanner's index file holds them; false
// when the file did not take them whole.
bool write_in_log_order(const ScannedArticles& articles, File& index);
