// LargePageMemory is zeroed memory of its own mapping, begun at a large page and
// offered to the system to back with large pages, for a big table that is filled
// fast from many threads: a few page faults rather than thousands. The hint may
// go unheeded; the memory is the same either way. Unmapped when it goes.
#pragma once

#include <cstddef>

class LargePageMemory {
 public:
  // `bytes` of memory, none for 0 or where the system gives none.
  explicit LargePageMemory(size_t bytes);
  ~LargePageMemory();
  LargePageMemory(const LargePageMemory&) = delete;
  LargePageMemory& operator=(const LargePageMemory&) = delete;

  // The memory's first byte, null for none.
  void* data() const { return data_; }

 private:
  void* mapping_ = nullptr;
  size_t mapping_size_ = 0;
  void* data_ = nullptr;
};
