// The scanner reads the log once and makes one ArticleRecord per article, in log
// order, kept in memory for the grouping pass. It creates the article index file,
// which the grouping pass fills.
//
// The indexing files, in the order a run calls them:
//   log_source        the log as the phases read it: the file itself, or a
//                     private Shift-JIS copy of a stream, a packed log or a log
//                     in another code, made while the scan follows it
//     log_input         reads a stream or a packed file in large pieces
//     packed_log        unpacks it with the packing's own library
//     log_code          tells the log's code from all its bytes (code_units)
//     log_conversion    tells and converts on every core, chunk by chunk
//     to_shift_jis      EUC-JP, ISO-2022-JP, UTF-8 into Shift-JIS (cp932_forms)
//   scan_log          this file: the scan, the index file made, the counts
//     scan_chunks       the log cut into chunks on every core, their scans joined
//     scan_range        the main loop over one stretch of the log
//       log_reader        its lines and a body's screen lines
//         plain_lines       the plain lines at the front of the bytes
//         body_lines        the hot loop of the body count
//         mask_kernels      the 64-byte byte-class masks both walk with
//       log_lines         what a line is: separator, header, cancel, address
//       article_record    a record's 394-byte layout (record_bytes)
//       record_arena      the memory the records are made in, a block a thread
//     scanned_articles  the records held for the grouping pass
//   group_articles    the grouping pass: the index regrouped, the group list
//     staged_write      the large writes of records gathered from memory
//     group_record      a group's 46-byte layout
//   index_files       the index files' names and messages, for the screens
//   header_block      an article's header lines skipped as the scanner reads
//                     them, for the pager and the quote writer after it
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

// The number of records the scanner made; read by the grouping pass.
extern uint16_t article_count;
// The log holds more than the index can address, and the scanner has said so:
// the user is to read that before the first screen.
extern bool log_partly_indexed;

class LogSource;

// Makes the log's copy where it has one (LogSource::complete) while it scans it.
// Ends the program through the fatal path when the log cannot be opened or
// copied (the index file removed again), the index file cannot be created, or
// no article is recorded. A log copied only up to what the index addresses is
// partly indexed. `plan` is for the tests: how the log is cut up among the cores.
ScannedArticles scan_log(LogSource& log, const ScanPlan& plan = {});
inline ScannedArticles scan_log(LogSource&& log, const ScanPlan& plan = {}) { return scan_log(log, plan); }
