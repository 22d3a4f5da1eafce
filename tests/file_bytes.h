// Whole files as bytes, past the program's own file layer, for the tests and the
// fuzz targets to set up inputs and read back what the program wrote.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Empty when the file is missing.
std::string read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, std::string_view bytes);
