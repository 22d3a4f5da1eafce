// The scanner's records of a log, in log order, as the grouping pass gets them:
// for the tests and the fuzz targets that look at what the scanner made.
#pragma once

#include <string>
#include <vector>

#include "index/article_record.h"
#include "index/scan_log.h"
#include "index/wide_layout.h"

std::vector<ArticleRecord> decode_records(const ScannedArticles& articles);
// The records' bytes one after another, as the article index file holds them
// when the grouping pass fails. For the wide layout, the entries as the scratch
// file holds them and each article's group name, so that two scans compare.
std::string record_bytes(const ScannedArticles& articles);
// The wide layout's entries, as the scratch file holds them.
std::vector<WideEntry> wide_entries(const ScannedArticles& articles);

std::vector<ArticleRecord> scanned_records(const std::string& log_path, const ScanPlan& plan = {});

// The article that `text` opens, as the wide layout reads it back: `text` is
// written into `log_path` after 65,536 articles of two lines, which take the log
// into the wide layout.
ArticleRecord wide_article(const std::string& log_path, const std::string& text);
