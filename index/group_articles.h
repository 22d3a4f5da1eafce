// The grouping pass rewrites the article index so that each newsgroup's records
// lie together, groups in the order of their first article and records in log
// order within a group, and writes the group list file with one GroupRecord each.
#pragma once

#include <cstdint>

inline constexpr const char* kGroupListFile = "ng_list.idx";
inline constexpr const char* kScratchIndexFile = "temp.idx";

// The number of newsgroups less one; read by the newsgroup menu.
extern uint16_t last_group_index;

// Ends the program through the fatal path when one of its three files cannot be
// opened.
void group_articles();
