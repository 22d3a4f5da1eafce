// Bytes compressed as one gzip member, as gzip(1) writes them, for the tests of
// compressed logs.
#pragma once

#include <string>
#include <string_view>

std::string gzip_bytes(std::string_view plain);
