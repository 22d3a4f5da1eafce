// The grouping pass writes the scanner's records into the article index so that
// each newsgroup's records lie together, groups in the order of their first
// article and records in log order within a group, and writes the group list file
// with one GroupRecord each. The records are written once: into temp.idx, which
// then takes the name of the article index file the scanner made.
#pragma once

#include <cstdint>
#include <string_view>

#include "index/scanned_articles.h"

inline constexpr const char* kGroupListFile = "ng_list.idx";
inline constexpr const char* kScratchIndexFile = "temp.idx";

// The words for an index file that cannot be opened, the same wherever it fails.
// "idx_fpファイルがオープンできません\n"
inline constexpr std::string_view kIndexNotOpened =
    "idx_fp\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x83I\x81[\x83v\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";
// "テンポラリーファイルがオープンできません\n", for the group list file
inline constexpr std::string_view kGroupListNotOpened =
    "\x83" "e\x83\x93\x83|\x83\x89\x83\x8A\x81[\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x83I\x81[\x83v\x83\x93\x82\xC5"
    "\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";

// The number of newsgroups less one; read by the newsgroup menu.
extern uint16_t last_group_index;

// Ends the program through the fatal path when one of its three files cannot be
// opened or written, leaving the scanner's records in the article index file.
void group_articles(const ScannedArticles& articles);
