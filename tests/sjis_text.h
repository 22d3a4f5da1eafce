// Conversions between Shift-JIS (as CP932) and UTF-8, so that a test can write
// the Shift-JIS bytes it expects as readable text. Each throws
// std::invalid_argument on a text that does not convert, naming the byte.
#pragma once

#include <string>
#include <string_view>

std::string sjis(std::string_view utf8);
std::string utf8(std::string_view sjis);
