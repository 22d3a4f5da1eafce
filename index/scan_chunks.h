// The log scanned on every core: cut into chunks, each scanned from its first line
// that begins with "=== " as if the main loop began there, and the chunks joined
// in log order, as soon as each is scanned, where each one's scan ends where the
// next one's began. Where they do not meet (a header block without "---" runs
// over the cut, say), the chunk is scanned again from where the one before it
// really ended, so the articles are exactly those of one scan from the start.
// The join keeps the records for the standard layout while the log may fit it,
// and from the first article that does not on, writes the wide layout's entries
// into the scratch file as it goes, so that memory holds a few bytes an article
// (its group) however big the log: the scans run at most a few chunks ahead of
// the join.
#pragma once

#include <cstdint>

#include "index/scan_join.h"

class LogSource;

struct ScanPlan {
  int64_t chunk_bytes = 0;  // 0: the default size
  // 0: one for each core zeb may run on. 1: one scan of the whole log from its
  // start, on this thread alone, the scan every other is held to.
  unsigned threads = 0;
};

// Each thread opens `source` for itself. Where the log is still to be copied,
// this thread copies it (LogSource::complete) while the others scan what is
// copied and join it, and then scans along. Signals are checked on this thread,
// as the log is copied, after each article it records and as the log is read (a
// line of gigabytes too), and the other threads look as often whether one has
// come: a terminating one ends the scan on every thread at once and goes on up as
// EndRequest; a copy that fails, as LogCopyFailed.
// The wide layout's entries go into `scratch`, made when the log needs it.
ScanResult scan_chunks(LogSource& source, const ScanPlan& plan, File& scratch);
