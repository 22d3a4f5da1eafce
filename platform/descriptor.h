// Descriptors as the layers above hold them: a number for an open file, opened
// here or handed over, and closed by whoever holds it. Every descriptor made here
// is closed when a program is started, unless asked otherwise. The bytes in and
// out are descriptor_io.h's.
#pragma once

#include <cstdint>
#include <string>

// Opens `path` for reading without waiting: a FIFO with no writer yet would keep
// a plain open asleep where no signal could be acted on. Its reads do not wait
// either: EAGAIN while a writer has given no bytes yet, 0 while there is none.
// -1 with errno when it cannot be opened.
int descriptor_open_without_waiting(const std::string& path);

// A second descriptor on the file `fd` is open on, sharing its position: the
// lowest number from `lowest` on. `inherited`: left open for the programs
// started from here on. -1 with errno when there is none.
struct DuplicateRules {
  int lowest = 0;
  bool inherited = false;
};
int descriptor_duplicate(int fd, DuplicateRules rules = {});

void descriptor_close(int fd);

// What the system says of the file a descriptor is open on; all false and zero
// when it says nothing.
struct DescriptorFacts {
  bool known = false;
  bool regular = false;
  bool directory = false;
  int64_t size = 0;
  uint64_t inode = 0;
};
DescriptorFacts descriptor_facts(int fd);
bool descriptor_is_terminal(int fd);

// Back to the file's first byte, for the reads at the position.
bool descriptor_rewind(int fd);
// Cuts the file to `length` bytes.
bool descriptor_truncate(int fd, int64_t length);
