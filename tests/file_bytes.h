// Whole files as bytes, past the program's own file layer, for the tests and the
// fuzz targets to set up inputs and read back what the program wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Empty when the file is missing.
std::string read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, std::string_view bytes);
// `head`, then a hole of NUL bytes that takes no disk, up to a line feed at
// `at` - 1, and `tail` from `at` on: a log of gigabytes in a few bytes of disk,
// with what `tail` holds wherever the test wants it.
void write_sparse_bytes(const std::filesystem::path& path, std::string_view head, int64_t at, std::string_view tail);
