#include "index/group_articles.h"

#include <algorithm>
#include <cstring>
#include <deque>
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
// Records waiting for their group's run in the regrouped file share this much
// room: more makes fewer and larger writes, but the memory must stay small.
constexpr size_t kPendingBytes = 3 * 1024 * 1024;

struct Group {
  std::string name;
  uint32_t count = 0;
  int64_t first = 0;    // byte offset of the group's run in the regrouped file
  uint32_t written = 0;  // records of the run already in the file
  uint32_t pending = 0;  // records waiting in the group's slot
};

// Pass over the index in log order, calling `each` with every record's bytes
// where they lie in the file's buffer.
template <typename Each>
void for_each_record(File& index, Each each) {
  index.seek(0);
  for (uint32_t i = 0; i < article_count; ++i) {
    std::string_view bytes = index.window(kRecord);
    if (bytes.size() < kRecord) break;
    each(reinterpret_cast<const unsigned char*>(bytes.data()));
    index.skip(kRecord);
  }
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

void group_articles() {
  File index;
  if (!index.open(kArticleIndexFile, "r+b")) fatal_end(kIndexNotOpened);
  File list;
  if (!list.open(kGroupListFile, "wb")) fatal_end(kGroupListNotOpened);
  File scratch;
  if (!scratch.open(kScratchIndexFile, "wb")) fatal_end(kScratchNotCreated);

  // First pass: the groups in the order of their first article, and each
  // record's group. Names compare byte for byte.
  std::deque<Group> groups;  // stays in place as it grows, so names can key the map
  std::vector<uint32_t> group_of;
  group_of.reserve(article_count);
  std::unordered_map<std::string_view, uint32_t> by_name;
  for_each_record(index, [&](const unsigned char* record) {
    std::string_view name = article_group(record);
    auto found = by_name.find(name);
    uint32_t g;
    if (found != by_name.end()) {
      g = found->second;
    } else {
      g = static_cast<uint32_t>(groups.size());
      groups.push_back(Group{std::string(name)});
      by_name.emplace(groups.back().name, g);
    }
    ++groups[g].count;
    group_of.push_back(g);
  });
  int64_t offset = 0;
  for (Group& group : groups) {
    group.first = offset;
    offset += static_cast<int64_t>(group.count) * kRecord;
  }

  scratch.reserve(offset);
  // Second pass: each record into its group's run. Records gather in a slot per
  // group and go out a slot at a time, so the writes stay few and large.
  // With very many groups a slot would hold a single record: write it at once.
  size_t slot_records = kPendingBytes / kRecord / (groups.empty() ? 1 : groups.size());
  // No slot needs more room than the biggest group has records: a small index
  // takes a small buffer.
  uint32_t biggest = 0;
  for (const Group& group : groups) biggest = std::max(biggest, group.count);
  slot_records = std::min<size_t>(slot_records, biggest);
  if (slot_records < 2) slot_records = 0;
  std::vector<unsigned char> pending(groups.size() * slot_records * kRecord);
  auto write_slot = [&](uint32_t g) {
    Group& group = groups[g];
    scratch.seek(group.first + static_cast<int64_t>(group.written) * kRecord);
    scratch.write(&pending[g * slot_records * kRecord], group.pending * kRecord);
    group.written += group.pending;
    group.pending = 0;
  };
  uint32_t i = 0;
  for_each_record(index, [&](const unsigned char* record) {
    uint32_t g = group_of[i++];
    Group& group = groups[g];
    if (slot_records == 0) {
      scratch.seek(group.first + static_cast<int64_t>(group.written++) * kRecord);
      scratch.write(record, kRecord);
      return;
    }
    std::memcpy(&pending[(g * slot_records + group.pending) * kRecord], record, kRecord);
    if (++group.pending == slot_records) write_slot(g);
  });
  for (uint32_t g = 0; g < groups.size(); ++g) {
    if (groups[g].pending != 0) write_slot(g);
  }

  for (const Group& group : groups) {
    GroupRecord record;
    record.name = group.name;
    record.count = static_cast<uint16_t>(group.count);
    record.first = static_cast<int32_t>(group.first);
    GroupBytes bytes = encode(record);
    list.write(bytes.data(), bytes.size());
  }
  index.close();
  // As in the scanner: a file the disk did not take whole ends the program.
  if (!list.close()) fatal_end(kGroupListNotOpened);
  if (!scratch.close()) fatal_end(kScratchNotCreated);
  // The scanner ends the program when it records nothing, so there is a group.
  last_group_index = static_cast<uint16_t>(groups.size() - 1);
  remove_file(kArticleIndexFile);
  if (!rename_file(kScratchIndexFile, kArticleIndexFile)) copy_over(kScratchIndexFile, kArticleIndexFile);
}
