// index_log runs zeb's two indexing phases on a log, and nothing else, so that
// the benchmark can time them as a whole process beside grep and wc; a log that
// is packed, streamed or in another code is copied and converted as zeb does it:
//
//   index_log LOG
//
// The index files go to the current directory, as zeb's do, and stay there as
// they are when zeb's menu comes up: deleting them is zeb's clean-up at its end,
// not indexing, so the caller does it after the clock has stopped. The scanner's
// notice goes to standard output.

#include <cstdio>
#include <string>

#include "index/group_articles.h"
#include "logs/log_source.h"
#include "index/scan_log.h"
#include "platform/console.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: index_log LOG\n");
    return 2;
  }
  // The scanner writes through the console, and a fatal end restores it.
  console_init();
  int status = 0;
  try {
    group_articles(scan_log(LogSource(argv[1])));
  } catch (const EndRequest& end) {
    // Ctrl-C in the middle of a run: leave no index file behind, as zeb would not.
    status = end.status;
    remove_file(kScratchIndexFile);
    remove_file(kArticleIndexFile);
    remove_file(kGroupListFile);
  }
  return status;
}
