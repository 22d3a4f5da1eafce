#include "index/group_articles.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "index/article_record.h"
#include "index/group_record.h"
#include "index/scan_log.h"
#include "platform/fatal.h"
#include "platform/file.h"

uint16_t last_group_index = 0;

namespace {

// "テンポラリファイルがオープンできません\n"
constexpr std::string_view kScratchNotCreated =
    "\x83" "e\x83\x93\x83|\x83\x89\x83\x8A\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x83I\x81[\x83v\x83\x93\x82\xC5"
    "\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";

constexpr size_t kRecord = ArticleRecord::kSize;

struct Group {
  std::string_view name;  // as it lies in the group's first record
  uint32_t count = 0;
  uint32_t placed = 0;  // records put in the group's run so far
  int64_t first = 0;    // byte offset of the run in the regrouped file
};

// The grouping pass cannot go on: the scanner's records go where they always
// were, in the article index file, before the program ends with `message`. When
// even that file cannot take them the disk is full, and the end is the scanner's
// own, which leaves no file but the article index.
[[noreturn]] void end_with_records_kept(const ScannedArticles& articles, File& index, std::string_view message) {
  if (!write_in_log_order(articles, index) || !index.close()) {
    remove_file(kGroupListFile);
    remove_file(kScratchIndexFile);
    fatal_end(kIndexNotCreated);
  }
  fatal_end(message);
}

// Copies the regrouped records over the old index, for a directory that takes no
// new names: files an earlier run left writable in a directory that is not. The
// old order under the new group list would show each group other groups' records.
void copy_over(const char* from, const char* to) {
  File source;
  File target;
  if (!source.open(from, "rb") || !target.open(to, "wb")) fatal_end(kIndexNotOpened);
  char bytes[64 * 1024];
  while (size_t n = source.read(bytes, sizeof bytes)) target.write(bytes, n);
  if (!target.close()) fatal_end(kIndexNotOpened);
  source.close();
  remove_file(from);
}

}  // namespace

void group_articles(const ScannedArticles& articles) {
  File index;
  if (!index.open(kArticleIndexFile, "r+b")) fatal_end(kIndexNotOpened);
  File list;
  if (!list.open(kGroupListFile, "wb")) end_with_records_kept(articles, index, kGroupListNotOpened);
  File scratch;
  if (!scratch.open(kScratchIndexFile, "wb")) end_with_records_kept(articles, index, kScratchNotCreated);

  // The groups in the order of their first article, and each record's group.
  // Names compare byte for byte.
  std::vector<Group> groups;
  std::vector<uint32_t> group_of;
  group_of.reserve(articles.count);
  std::unordered_map<std::string_view, uint32_t> by_name;
  uint32_t last = UINT32_MAX;  // neighbours often share their group
  articles.for_each([&](const ArticleBytes& record) {
    std::string_view name = article_group(record.data());
    if (last == UINT32_MAX || groups[last].name != name) {
      auto [found, added] = by_name.try_emplace(name, static_cast<uint32_t>(groups.size()));
      if (added) groups.push_back(Group{name});
      last = found->second;
    }
    ++groups[last].count;
    group_of.push_back(last);
  });
  int64_t offset = 0;
  for (Group& group : groups) {
    group.first = offset;
    offset += static_cast<int64_t>(group.count) * kRecord;
  }

  // Every record in its place in the regrouped file, then the file in one go.
  std::vector<std::string_view> pieces(articles.count);
  uint32_t i = 0;
  articles.for_each([&](const ArticleBytes& record) {
    Group& group = groups[group_of[i++]];
    size_t at = static_cast<size_t>(group.first / static_cast<int64_t>(kRecord)) + group.placed++;
    pieces[at] = std::string_view(reinterpret_cast<const char*>(record.data()), kRecord);
  });
  scratch.reserve(offset);
  scratch.write_pieces(pieces.data(), pieces.size());

  std::vector<unsigned char> list_bytes;
  list_bytes.reserve(groups.size() * GroupRecord::kSize);
  for (const Group& group : groups) {
    GroupRecord record;
    record.name = std::string(group.name);
    record.count = static_cast<uint16_t>(group.count);
    record.first = static_cast<int32_t>(group.first);
    GroupBytes bytes = encode(record);
    list_bytes.insert(list_bytes.end(), bytes.begin(), bytes.end());
  }
  list.write(list_bytes.data(), list_bytes.size());
  // A file the disk did not take whole would show records that are not there.
  if (!list.close()) end_with_records_kept(articles, index, kGroupListNotOpened);
  if (!scratch.close()) end_with_records_kept(articles, index, kScratchNotCreated);
  index.close();
  // The scanner ends the program when it records nothing, so there is a group.
  last_group_index = static_cast<uint16_t>(groups.size() - 1);
  remove_file(kArticleIndexFile);
  if (!rename_file(kScratchIndexFile, kArticleIndexFile)) copy_over(kScratchIndexFile, kArticleIndexFile);
}
