// The logs that zeb_bench writes itself, of shapes that make_log does not make:
// one long article for the pager, and one long stretch amid short articles for
// the scan.
#pragma once

#include <cstdint>
#include <filesystem>

// One article of `lines` body lines in one group: its lines are short enough
// never to wrap, and each ends with a '#' that nothing else on its pages holds.
std::filesystem::path make_article_log(const std::filesystem::path& dir, uint64_t lines);

// Shapes that the scan's chunks and its line reads must take in one pass,
// however long: a header block without its "---" line, every other line of it
// a separator line, and one body line of all the bytes.
enum class Stretch { header_block, body_line };

const char* stretch_name(Stretch stretch);

// About `bytes` of the stretch, amid 200 short articles.
std::filesystem::path make_stretch_log(const std::filesystem::path& dir, Stretch stretch, uint64_t bytes);
