// The bytes in and out of an open descriptor, for every layer that holds one:
// one read as the system gives it, reads by offset, and the one loop that writes
// all of a buffer, at the descriptor's position or at an offset. A failure leaves
// errno as the system set it, for the callers that tell one failure from another.
#pragma once

#include <cstddef>
#include <cstdint>

// One read of up to `n` bytes at the descriptor's position: the bytes read, 0 at
// the end, -1 on an error, EINTR and EAGAIN among them, so that a reader that
// waits for a stream acts on a signal in its own way.
int64_t descriptor_read(int fd, void* out, size_t n);
// One read of up to `n` bytes from offset `at`, the position unmoved, tried again
// when a signal cuts it short: the bytes read, 0 at the end, -1 on an error.
int64_t descriptor_read_at(int fd, int64_t at, void* out, size_t n);

// For descriptor_write_all: write at the descriptor's position, moving it on.
inline constexpr int64_t kAtPosition = -1;
// Writes all `n` bytes from offset `at` (the position unmoved), or at the
// position: a write that a signal cuts short, or that takes only part, goes on
// from where it stopped, and a descriptor that cannot take more without waiting
// is waited for. False when the bytes cannot all be written.
bool descriptor_write_all(int fd, const void* bytes, size_t n, int64_t at = kAtPosition);
