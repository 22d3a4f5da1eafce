/*
 * Handles the index files this run holds once writing ends: a finished one is reopened for
 * reading, and a failed one takes all of them down with the program.
 */
#include "index/index_files.h"

#include <utility>

#include "logs/log_source.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace {

// "インデックスファイルを"
constexpr std::string_view kIndexFiles =
    "\x83" "C\x83\x93\x83" "f\x83" "b\x83N\x83X\x83t\x83@\x83" "C\x83\x8B\x82\xF0";

}  // namespace

void remove_index_files(IndexFiles& files) {
  const std::pair<File*, const char*> held[] = {
      {&files.articles, kArticleIndexFile}, {&files.groups, kGroupListFile}, {&files.scratch, kScratchIndexFile}};
  for (const auto& [file, name] : held) {
    if (file->named_by(name)) remove_file(name);
    file->close();
  }
}

void finish_index_file(File& file, IndexFiles& files) {
  File reading;
  // Duplicated while the file is still open, so its name, which may lead elsewhere by now, is not
  // needed.
  if (!reading.open_duplicate(file, "rb")) end_with_index_not_written(files);
  const bool written = file.close();
  // Moved in before the result is tested, so remove_index_files has an open file to compare with
  // the name.
  file = std::move(reading);
  if (!written) end_with_index_not_written(files);
}

void end_with_index_not_written(IndexFiles& files) {
  remove_index_files(files);
  const std::string here = current_directory();
  end_with_full_directory(kIndexFiles, here.empty() ? "." : here);
}
