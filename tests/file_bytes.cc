/*
 * Moves whole files through binary streams, so no line ending is translated; the sparse writer
 * starts from the plain one.
 */
#include "tests/file_bytes.h"

#include <fstream>
#include <iterator>

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void write_sparse_bytes(const std::filesystem::path& path, std::string_view head, int64_t at, std::string_view tail) {
  write_bytes(path, head);
  // With a 3-byte head and `at` 10, the size becomes 9, so the line feed lands at offset 9; a head
  // longer than `at` - 1 is cut.
  std::filesystem::resize_file(path, static_cast<uintmax_t>(at - 1));
  // Without append mode, opening would truncate the head and hole.
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << '\n';
  out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
}
