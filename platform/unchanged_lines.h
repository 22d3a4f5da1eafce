// Which lines of a text an editor gave back are lines of the text it was given,
// left as they were: a line-based alignment, as a diff makes one. Only equal
// lines match, in order but for a line found once on each side, which matches
// where it was moved to; where a line was put in or
// taken out, or a line is there more than once, the lines around it still
// match. As a patience diff does, lines found once on each side anchor the
// match, the lines next to a match match as far as they are equal, and so on
// between the anchors; a stretch with no such line matches by a full
// comparison while it is small. The work is bounded by a multiple of the
// lines' number, for files of many megabytes: past it, lines not yet matched
// stay unmatched.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

inline constexpr size_t kNoLine = static_cast<size_t>(-1);

// For each line of `after`, the index of the line of `before` that it is, or
// kNoLine.
std::vector<size_t> unchanged_lines(const std::vector<std::string_view>& before,
                                    const std::vector<std::string_view>& after);
