// The scanner reads the log once and writes one ArticleRecord per article, in log
// order, into the article index file.
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* kArticleIndexFile = "zeb_temp.idx";

// The number of records the scanner wrote; read by the grouping pass.
extern uint16_t article_count;
// The log holds more than the index can address, and the scanner has said so:
// the user is to read that before the first screen.
extern bool log_partly_indexed;

// Ends the program through the fatal path when the log cannot be opened, the
// index file cannot be created, or no article is recorded. `log_cut` says that
// the log was copied only up to what the index addresses.
void scan_log(const std::string& log_path, bool log_cut = false);
