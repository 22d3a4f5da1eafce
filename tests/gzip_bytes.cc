/*
 * Compresses the whole input in one deflate call, into a buffer sized beforehand for the worst
 * case and then cut to the bytes written; a zlib failure throws.
 */
#include "tests/gzip_bytes.h"

#include <zlib.h>

#include <stdexcept>

std::string gzip_bytes(std::string_view plain) {
  z_stream zs{};
  // 15 + 16: a gzip header and trailer around the deflate stream.
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::string out(deflateBound(&zs, plain.size()) + 64, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  zs.avail_in = static_cast<uInt>(plain.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  int result = deflate(&zs, Z_FINISH);
  // Released before the result is checked, so the throw leaks no zlib state; total_out stays
  // readable afterwards.
  deflateEnd(&zs);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(zs.total_out);
  return out;
}
