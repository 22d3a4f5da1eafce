#include "index/group_articles.h"

#include <cstring>
#include <string>
#include <thread>
#include <string_view>
#include <utility>
#include <vector>

#include "index/article_record.h"
#include "index/group_names.h"
#include "index/group_record.h"
#include "index/record_bytes.h"
#include "index/staged_write.h"
#include "index/scan_log.h"
#include "index/wide_layout.h"
#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/helper_threads.h"

uint64_t last_group_index = 0;

namespace {

constexpr size_t kRecord = ArticleRecord::kSize;

struct Group {
  const unsigned char* field;  // the name's field in the group's first record
  uint32_t count = 0;
  uint32_t placed = 0;  // records put in the group's run so far
  int64_t first = 0;    // byte offset of the run in the regrouped file
};

// The groups by name, for the groups found so far.
class GroupTable {
 public:
  // The index of the group whose name `field` holds, added when new.
  uint32_t find(const unsigned char* field, std::vector<Group>& groups) {
    const auto count = static_cast<uint32_t>(groups.size());
    const uint32_t g = slots_.find(field, count, [&](uint32_t i) { return groups[i].field; });
    if (g == count) groups.push_back(Group{field});
    return g;
  }

 private:
  GroupSlots slots_;
};

// Below this many records, one thread finds the groups faster than two.
constexpr size_t kRecordsToShare = 8192;

// The groups of records [from, to), in the order of their first record there,
// with their counts, and each record's group among them.
void find_groups(const std::vector<const ArticleBytes*>& records, size_t from, size_t to, std::vector<Group>& groups,
                 std::vector<uint32_t>& group_of) {
  GroupTable table;
  uint32_t last = UINT32_MAX;  // neighbours often share their group
  for (size_t i = from; i < to; ++i) {
    const unsigned char* field = &(*records[i])[ArticleRecord::kGroupAt];
    if (last == UINT32_MAX || std::memcmp(groups[last].field, field, ArticleRecord::kGroupSize) != 0) {
      last = table.find(field, groups);
    }
    ++groups[last].count;
    group_of[i] = last;
  }
}

// The grouping pass cannot make one of its files: the scanner's records go where
// they always were, in the article index file, before the program ends with
// `message`. When even that file cannot take them the disk is full.
[[noreturn]] void end_with_records_kept(ScannedArticles& articles, std::string_view message) {
  IndexFiles& files = articles.files;
  if (!write_in_log_order(articles, files.articles)) end_with_index_not_written(files);
  finish_index_file(files.articles, files);
  fatal_end(message);
}

// Copies the regrouped records into the file the scanner made, for a directory
// that takes no new names: files an earlier run left writable in a directory
// that is not. The old order under the new group list would show each group
// other groups' records.
void copy_over(IndexFiles& files) {
  files.scratch.seek_end();
  const int64_t length = files.scratch.tell();
  files.scratch.seek(0);
  char bytes[64 * 1024];
  int64_t copied = 0;
  while (size_t n = files.scratch.read(bytes, sizeof bytes)) {
    files.articles.write(bytes, n);
    copied += static_cast<int64_t>(n);
  }
  // A read that failed ends the copy as the file's end would.
  if (copied != length) end_with_index_not_written(files);
  finish_index_file(files.articles, files);
  if (files.scratch.named_by(kScratchIndexFile)) remove_file(kScratchIndexFile);
  files.scratch.close();
}

// The regrouped index, written and held in the scratch file, takes the article
// index file's name. Whatever the names lead to meanwhile, the file held is the
// one the screens read, and a rename moves names, never writing through one.
void put_in_place(IndexFiles& files) {
  if (rename_file(kScratchIndexFile, kArticleIndexFile)) {
    files.articles = std::move(files.scratch);  // the scanner's file, its name taken, is closed
  } else {
    copy_over(files);
  }
}

// The wide layout's pass: the entries stay where the scanner wrote them, in log
// order, and each group's articles follow them as seq numbers, in one counting
// pass over the articles' groups.
void group_wide(ScannedArticles& articles) {
  WideArticles& wide = *articles.wide;
  IndexFiles& files = articles.files;
  if (!files.groups.create_own(kGroupListFile, "w+b")) fatal_end(kGroupListNotOpened);
  const uint64_t count = articles.count;
  const uint64_t groups = wide.counts.size();
  std::vector<uint64_t> start(groups);
  uint64_t at = 0;
  for (uint64_t g = 0; g < groups; ++g) {
    start[g] = at;
    at += wide.counts[g];
  }
  std::vector<unsigned char> seqs(count * WideEntry::kSeqSize);
  {
    std::vector<uint64_t> next = start;
    for (uint64_t seq = 0; seq < count; ++seq) put_u64(&seqs[next[wide.group_of[seq]]++ * WideEntry::kSeqSize], seq);
  }
  const int64_t runs_at = static_cast<int64_t>(count * WideEntry::kSize);
  // Handed to the system where they lie, not copied through the file's buffer.
  const std::string_view runs(reinterpret_cast<const char*>(seqs.data()), seqs.size());
  files.scratch.write_pieces(&runs, 1);
  finish_index_file(files.scratch, files);

  std::vector<unsigned char> list_bytes;
  list_bytes.reserve(groups * WideGroup::kSize);
  for (uint64_t g = 0; g < groups; ++g) {
    GroupRecord record;
    record.name = std::string(field_text(wide.groups.field(static_cast<uint32_t>(g)).data(), GroupRecord::kNameSize));
    record.count = wide.counts[g];
    record.first = runs_at + static_cast<int64_t>(start[g] * WideEntry::kSeqSize);
    WideGroupBytes bytes = encode_wide(record);
    list_bytes.insert(list_bytes.end(), bytes.begin(), bytes.end());
  }
  files.groups.write(list_bytes.data(), list_bytes.size());
  finish_index_file(files.groups, files);
  last_group_index = groups - 1;
  put_in_place(files);
}

}  // namespace

IndexFiles group_articles(ScannedArticles& articles) {
  // A file-size limit must fail the writes, not kill the program.
  FileLimitScope limit_fails_writes;
  IndexFiles& files = articles.files;
  if (articles.wide) {
    group_wide(articles);
    return std::move(files);
  }
  if (!files.groups.create_own(kGroupListFile, "w+b")) end_with_records_kept(articles, kGroupListNotOpened);
  if (!files.scratch.create_own(kScratchIndexFile, "w+b")) end_with_records_kept(articles, kScratchNotCreated);

  // The groups in the order of their first article, and each record's group.
  // Names compare byte for byte. With a second core, it takes the second half of
  // the records, whose groups then join those of the first in the order of their
  // own first articles: those already met keep their place.
  std::vector<const ArticleBytes*> records;
  records.reserve(articles.count);
  articles.for_each([&](const ArticleBytes& record) { records.push_back(&record); });
  std::vector<uint32_t> group_of(records.size());
  std::vector<Group> groups;
  size_t half = records.size() >= kRecordsToShare && usable_cpus() > 1 ? records.size() / 2 : records.size();
  std::vector<Group> later_groups;
  std::vector<std::thread> helper;
  if (half < records.size()) {
    helper = start_helpers(1, [&](unsigned) { find_groups(records, half, records.size(), later_groups, group_of); });
    if (helper.empty()) half = records.size();  // no thread to be had: all on this one
  }
  find_groups(records, 0, half, groups, group_of);
  if (!helper.empty()) {
    helper.front().join();
    GroupTable table;
    std::vector<uint32_t> global(later_groups.size());
    for (size_t g = 0; g < later_groups.size(); ++g) {
      global[g] = table.find(later_groups[g].field, groups);
      groups[global[g]].count += later_groups[g].count;
    }
    for (size_t i = half; i < records.size(); ++i) group_of[i] = global[group_of[i]];
  }
  int64_t offset = 0;
  for (Group& group : groups) {
    group.first = offset;
    offset += static_cast<int64_t>(group.count) * kRecord;
  }

  // Every record in its place in the regrouped file, then the file in one go.
  std::vector<const ArticleBytes*> order(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    Group& group = groups[group_of[i]];
    order[static_cast<size_t>(group.first / static_cast<int64_t>(kRecord)) + group.placed++] = records[i];
  }
  files.scratch.reserve(offset);
  write_staged(files.scratch, order);

  std::vector<unsigned char> list_bytes;
  list_bytes.reserve(groups.size() * GroupRecord::kSize);
  for (const Group& group : groups) {
    GroupRecord record;
    record.name = std::string(field_text(group.field, ArticleRecord::kGroupSize));
    record.count = static_cast<uint16_t>(group.count);
    record.first = static_cast<int32_t>(group.first);
    GroupBytes bytes = encode(record);
    list_bytes.insert(list_bytes.end(), bytes.begin(), bytes.end());
  }
  files.groups.write(list_bytes.data(), list_bytes.size());
  // A file the disk did not take whole would show records that are not there.
  finish_index_file(files.groups, files);
  finish_index_file(files.scratch, files);
  // The scanner ends the program when it records nothing, so there is a group.
  last_group_index = groups.size() - 1;
  put_in_place(files);
  return std::move(files);
}
