// The grouping pass writes the scanner's records into the article index so that
// each newsgroup's records lie together, groups in the order of their first
// article and records in log order within a group, and writes the group list file
// with one GroupRecord each. The records are written once: into temp.idx, which
// then takes the name of the article index file the scanner made (or, in a
// directory that takes no new name, is copied into that file).
#pragma once

#include "index/index_files.h"
#include "index/scanned_articles.h"

// Takes the files the scanner made and gives the finished article index and
// group list, open for reading, for the screens to read rather than their names.
// Ends the program through the fatal path when one of its files cannot be made
// or written, leaving the scanner's records in the article index file.
IndexFiles group_articles(ScannedArticles& articles);
inline IndexFiles group_articles(ScannedArticles&& articles) { return group_articles(articles); }
