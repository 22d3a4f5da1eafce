// The scanner reads the log once, as logs/log_source.h gives it, and makes one
// ArticleRecord per article, in log order, kept in memory for the grouping pass;
// for a log too big for those records, the wide layout's entries instead
// (wide_layout.h). It creates the article index file and hands it on open, for
// the grouping pass to fill. Its loop is
// scan_chunks (every core) over scan_range (one stretch), reading through
// log_reader by the rules of log_format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "index/index_files.h"
#include "index/scan_chunks.h"
#include "index/scanned_articles.h"

// "indexファイルがオープンできません\n"
inline constexpr std::string_view kIndexNotCreated =
    "index\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x83I\x81[\x83v\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";

// The number of articles the scanner recorded; read by the grouping pass.
extern uint64_t article_count;

class LogSource;

// Makes the log's copy where it has one (LogSource::complete) while it scans it,
// and chooses the index's layout (IndexFiles::layout). Ends the program through the
// fatal path when the log cannot be opened or copied (the index file removed
// again), an index file cannot be created or written, or no article is recorded;
// a signal's EndRequest goes on up with the index files removed.
// `plan` is for the tests: how the log is cut up among the cores.
ScannedArticles scan_log(LogSource& log, const ScanPlan& plan = {});
inline ScannedArticles scan_log(LogSource&& log, const ScanPlan& plan = {}) { return scan_log(log, plan); }
