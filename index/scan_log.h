// The scanner reads the log once and writes one ArticleRecord per article, in log
// order, into the article index file.
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* kArticleIndexFile = "zeb_temp.idx";

// The number of records the scanner wrote; read by the grouping pass.
extern uint16_t article_count;

// Ends the program through the fatal path when the log cannot be opened, the
// index file cannot be created, or no article is recorded.
void scan_log(const std::string& log_path);
