/*
 * Turns a group list record into its 46 bytes and back; a count is kept modulo 65,536, so 70,000
 * reads back as 4,464, while `first` reads back signed.
 */
#include "index/group_record.h"

#include "index/record_bytes.h"

using G = GroupRecord;

GroupBytes encode(const GroupRecord& r) {
  GroupBytes b{};
  put_text(&b[G::kNameAt], G::kNameSize, r.name);
  put_u16(&b[G::kCountAt], static_cast<uint16_t>(r.count));
  put_u32(&b[G::kFirstAt], static_cast<uint32_t>(r.first));
  return b;
}

GroupRecord decode_group(const unsigned char* b) {
  GroupRecord r;
  r.name = field_text(b + G::kNameAt, G::kNameSize);
  r.count = get_u16(b + G::kCountAt);
  r.first = static_cast<int32_t>(get_u32(b + G::kFirstAt));
  return r;
}
