// The grouping pass writes the scanner's records into the article index so that
// each newsgroup's records lie together, groups in the order of their first
// article and records in log order within a group, and writes the group list file
// with one GroupRecord each. The records are written once: into temp.idx, which
// then takes the name of the article index file the scanner made.
#pragma once

#include "index/index_files.h"
#include "index/scanned_articles.h"

// Ends the program through the fatal path when one of its three files cannot be
// opened or written, leaving the scanner's records in the article index file.
void group_articles(const ScannedArticles& articles);
