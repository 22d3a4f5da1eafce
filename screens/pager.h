// The article pager: one article, page by page and forward only, from its
// separator line to its last counted screen line, read from the log anew for
// every page. From it the user answers the article or opens the PAD file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "index/article_record.h"

class File;

// Where a page begins: the reader's place and how much of the article was shown
// before it. Drawing from the same PageStart always gives the same page.
struct PageStart {
  int64_t position = 0;       // byte offset in the log
  uint8_t carried = 0;        // the reader's carried lead byte
  uint16_t previous_length = 0;
  int64_t shown = 0;          // screen lines counted before the page
  size_t header_left = 0;     // bytes of the separator line and header block still to show
};

int show_article(const ArticleRecord& article, File& log);
