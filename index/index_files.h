// The index files as the rest of the program meets them: their fixed names in
// the current directory, the files this run made there, the words for one that
// cannot be opened or written, the layout they are in, and how many newsgroups
// the group list holds. The screens read the files; only the scanner and the
// grouping pass write them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file.h"

inline constexpr const char* kArticleIndexFile = "zeb_temp.idx";
inline constexpr const char* kGroupListFile = "ng_list.idx";
// The grouping pass's scratch file, which becomes the article index file.
inline constexpr const char* kScratchIndexFile = "temp.idx";

// The standard layout of the records (article_record.h, group_record.h) holds
// every log it can address; a bigger one gets the wide layout (wide_layout.h).
enum class IndexLayout { standard, wide };

// The index files this run made, each held open from the moment it was made
// (File::create_own): the current directory may be one that others write, as
// /tmp is, so every later step reads and writes the file made, never whatever
// its name leads to by then, and the name is removed only where it still leads
// to that file.
struct IndexFiles {
  File articles;  // zeb_temp.idx: the scanner's, empty, then the regrouped index
  File groups;    // ng_list.idx
  File scratch;   // temp.idx, until it takes the article index file's name
  IndexLayout layout = IndexLayout::standard;  // as the scanner chose it
};

// Removes each name that still leads to the file held for it, and closes the
// files: what another put at a name since is left as it stands.
void remove_index_files(IndexFiles& files);

// Closes the writing side of an index file just written, so that a disk that did
// not take it whole says so, and keeps the file open for reading; ends the
// program as end_with_index_not_written does when it was not taken whole.
void finish_index_file(File& file, IndexFiles& files);

// The words for an index file that cannot be opened, the same wherever it fails.
// "idx_fpファイルがオープンできません\n"
inline constexpr std::string_view kIndexNotOpened =
    "idx_fp\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x83I\x81[\x83v\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";
// "テンポラリーファイルがオープンできません\n", for the group list file
inline constexpr std::string_view kGroupListNotOpened =
    "\x83" "e\x83\x93\x83|\x83\x89\x83\x8A\x81[\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x83I\x81[\x83v\x83\x93\x82\xC5"
    "\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";

// "テンポラリファイルがオープンできません\n", for the scratch file
inline constexpr std::string_view kScratchNotCreated =
    "\x83" "e\x83\x93\x83|\x83\x89\x83\x8A\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x83I\x81[\x83v\x83\x93\x82\xC5"
    "\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";


// The index files could not be written whole into the current directory (a full
// disk, a file-size limit): none is left behind, as an index of gigabytes would
// keep the disk full, and the program ends with words that name the directory.
[[noreturn]] void end_with_index_not_written(IndexFiles& files);

// The number of newsgroups less one, set by the grouping pass; read by the
// newsgroup menu.
extern uint64_t last_group_index;
