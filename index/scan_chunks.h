// The log scanned on every core: cut into chunks, each scanned from its first line
// that begins with "=== " as if the main loop began there, and the chunks joined
// in log order where each one's scan ends where the next one's began. Where they
// do not meet (a header block without "---" runs over the cut, say), the chunk is
// scanned again from where the one before it really ended, so the records are
// exactly those of one scan from the start.
#pragma once

#include <cstdint>
#include <string>

#include "index/scanned_articles.h"

class LogSource;

struct ScanPlan {
  int64_t chunk_bytes = 0;  // 0: the default size
  unsigned threads = 0;     // 0: one for each core zeb may run on
};

// What the scan of all the chunks gives.
struct ScanResult {
  ScannedArticles articles;  // seq set, at most 65,535
  bool partly = false;       // an article past the last one the index can hold
};

// Each thread opens `source` for itself. Where the log is still to be copied,
// this thread copies it (LogSource::complete) while the others scan what is
// copied, and then scans along. Signals are checked on this thread, as the log is
// copied, after each article it records and as the log is read (a line of
// gigabytes too), and the other threads look as often whether one has come: a
// terminating one ends the scan on every thread at once and goes on up as
// EndRequest; a copy that fails, as LogCopyFailed.
ScanResult scan_chunks(LogSource& source, const ScanPlan& plan);
