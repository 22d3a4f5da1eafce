#include "index/index_files.h"

#include <filesystem>
#include <system_error>

#include "logs/log_source.h"
#include "platform/file.h"

IndexLayout index_layout = IndexLayout::standard;

namespace {

// "インデックスファイルを"
constexpr std::string_view kIndexFiles =
    "\x83" "C\x83\x93\x83" "f\x83" "b\x83N\x83X\x83t\x83@\x83" "C\x83\x8B\x82\xF0";

}  // namespace

void end_with_index_not_written() {
  for (const char* name : {kScratchIndexFile, kGroupListFile, kArticleIndexFile}) remove_file(name);
  std::error_code error;
  std::string here = std::filesystem::current_path(error).string();
  end_with_full_directory(kIndexFiles, error ? "." : here);
}
