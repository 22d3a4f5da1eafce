#include "index/index_reader.h"

#include "index/index_files.h"
#include "index/record_bytes.h"
#include "index/wide_layout.h"
#include "platform/file.h"

namespace {

// `n` bytes at `offset`, all of them or false: through the file's buffer, for
// records read one after another.
bool read_at(File& file, int64_t offset, unsigned char* bytes, size_t n) {
  return file.seek(offset) && file.read(bytes, n) == n;
}

// The same past the buffer, for the wide layout's few bytes read by turns far
// apart (a seq number, then its entry), where each read would fill it anew.
bool read_raw(const File& file, int64_t offset, unsigned char* bytes, size_t n) {
  return file.read_raw_at(offset, bytes, n) == n;
}

}  // namespace

std::optional<GroupRecord> read_group(File& groups, IndexLayout layout, uint64_t k) {
  if (layout == IndexLayout::wide) {
    WideGroupBytes bytes;
    if (!read_at(groups, static_cast<int64_t>(k * WideGroup::kSize), bytes.data(), bytes.size())) return std::nullopt;
    return decode_wide_group(bytes.data());
  }
  GroupBytes bytes;
  if (!read_at(groups, static_cast<int64_t>(k * GroupRecord::kSize), bytes.data(), bytes.size())) return std::nullopt;
  return decode_group(bytes.data());
}

std::optional<ArticleRecord> read_group_article(File& index, IndexLayout layout, File& log, const GroupRecord& group,
                                                uint64_t i) {
  if (layout == IndexLayout::wide) {
    unsigned char seq_bytes[WideEntry::kSeqSize];
    if (!read_raw(index, group.first + static_cast<int64_t>(i * WideEntry::kSeqSize), seq_bytes, sizeof seq_bytes)) {
      return std::nullopt;
    }
    uint64_t seq = get_u64(seq_bytes);
    WideEntryBytes entry;
    if (!read_raw(index, static_cast<int64_t>(seq * WideEntry::kSize), entry.data(), entry.size())) return std::nullopt;
    return read_wide_article(log, decode_entry(entry.data()), seq);
  }
  ArticleBytes bytes;
  if (!read_at(index, group.first + static_cast<int64_t>(i * ArticleRecord::kSize), bytes.data(), bytes.size())) {
    return std::nullopt;
  }
  return decode_article(bytes.data());
}
