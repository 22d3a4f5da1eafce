// Bytes packed by the packing's own tool (gzip, bzip2, xz, zstd, compress), as a
// user's archive holds them, for the tests of packed logs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PackingTool {
  const char* name;                   // for the test's messages
  std::vector<std::string> command;   // packs standard input to standard output
  bool members = true;                // several packed one after another read as one
  bool cut_short_shows = true;        // a stream cut short can be told from a whole one
};

// The packings zeb reads, each with the tool that makes it.
const std::vector<PackingTool>& packing_tools();

// `plain` through the tool's command; throws std::runtime_error when it fails.
std::string packed_bytes(const PackingTool& tool, std::string_view plain);
// `bytes` zero bytes through it, never held whole: a bomb.
std::string packed_zeros(const PackingTool& tool, size_t bytes);

// An xz or lzma stream whose header claims a dictionary of `bytes` rather than
// its own, which was no larger; for xz, 2^n or 2^n + 2^(n-1) bytes, or 4 GiB - 1.
std::string with_dictionary(std::string packed, uint32_t bytes);
