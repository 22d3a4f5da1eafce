#include "platform/unchanged_lines.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace {

// A stretch of lines not matched yet, [a0, a1) before and [b0, b1) after.
struct Stretch {
  size_t a0, a1, b0, b1;
};

// A stretch this small (lines before times lines after) with no anchor matches
// by the longest common subsequence of its lines.
constexpr size_t kSmallStretch = 1 << 16;

class Matcher {
 public:
  Matcher(const std::vector<std::string_view>& before, const std::vector<std::string_view>& after)
      : a_(before.size()), b_(after.size()), match_(after.size(), kNoLine) {
    // The lines as numbers, one for each text there is.
    std::unordered_map<std::string_view, uint32_t> ids;
    ids.reserve(before.size() + after.size());
    for (size_t i = 0; i < before.size(); ++i) a_[i] = ids.try_emplace(before[i], ids.size()).first->second;
    for (size_t j = 0; j < after.size(); ++j) b_[j] = ids.try_emplace(after[j], ids.size()).first->second;
    count_a_.assign(ids.size(), 0);
    count_b_.assign(ids.size(), 0);
    where_b_.assign(ids.size(), 0);
    budget_ = 32 * (before.size() + after.size()) + (1 << 20);
  }

  std::vector<size_t> run() {
    std::vector<Stretch> todo = {{0, a_.size(), 0, b_.size()}};
    while (!todo.empty()) {
      Stretch s = todo.back();
      todo.pop_back();
      match(s, todo);
    }
    match_moved();
    return std::move(match_);
  }

 private:
  void match(Stretch s, std::vector<Stretch>& todo) {
    while (s.a0 < s.a1 && s.b0 < s.b1 && a_[s.a0] == b_[s.b0]) match_[s.b0++] = s.a0++;
    while (s.a0 < s.a1 && s.b0 < s.b1 && a_[s.a1 - 1] == b_[s.b1 - 1]) match_[--s.b1] = --s.a1;
    const size_t na = s.a1 - s.a0;
    const size_t nb = s.b1 - s.b0;
    if (na == 0 || nb == 0 || budget_ < na + nb) return;
    budget_ -= na + nb;
    std::vector<std::pair<size_t, size_t>> anchors = unique_pairs(s);
    if (anchors.empty()) {
      if (na * nb <= kSmallStretch && budget_ >= na * nb) {
        budget_ -= na * nb;
        match_all(s);
      }
      return;
    }
    size_t a = s.a0;
    size_t b = s.b0;
    for (const auto& [i, j] : longest_rising(anchors)) {
      todo.push_back({a, i, b, j});
      match_[j] = i;
      a = i + 1;
      b = j + 1;
    }
    todo.push_back({a, s.a1, b, s.b1});
  }

  // The lines there once before and once after in the stretch, as pairs of
  // their places, in the order before.
  std::vector<std::pair<size_t, size_t>> unique_pairs(const Stretch& s) {
    for (size_t i = s.a0; i < s.a1; ++i) ++count_a_[a_[i]];
    for (size_t j = s.b0; j < s.b1; ++j) {
      ++count_b_[b_[j]];
      where_b_[b_[j]] = j;
    }
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t i = s.a0; i < s.a1; ++i) {
      const uint32_t id = a_[i];
      if (count_a_[id] == 1 && count_b_[id] == 1) pairs.emplace_back(i, where_b_[id]);
    }
    for (size_t i = s.a0; i < s.a1; ++i) count_a_[a_[i]] = 0;
    for (size_t j = s.b0; j < s.b1; ++j) count_b_[b_[j]] = 0;
    return pairs;
  }

  // The longest run of pairs whose places after rise too (patience sorting).
  static std::vector<std::pair<size_t, size_t>> longest_rising(const std::vector<std::pair<size_t, size_t>>& pairs) {
    std::vector<size_t> tops;  // for each length, the pair ending the best run of it
    std::vector<size_t> before(pairs.size(), kNoLine);
    for (size_t k = 0; k < pairs.size(); ++k) {
      auto at = std::lower_bound(tops.begin(), tops.end(), pairs[k].second,
                                 [&](size_t top, size_t place) { return pairs[top].second < place; });
      if (at != tops.begin()) before[k] = *(at - 1);
      if (at == tops.end()) {
        tops.push_back(k);
      } else {
        *at = k;
      }
    }
    std::vector<std::pair<size_t, size_t>> run;
    for (size_t k = tops.empty() ? kNoLine : tops.back(); k != kNoLine; k = before[k]) run.push_back(pairs[k]);
    std::reverse(run.begin(), run.end());
    return run;
  }

  // A line there once on each side, moved across others, is a line left too.
  void match_moved() {
    std::vector<size_t> where_a(count_a_.size(), kNoLine);
    for (size_t i = 0; i < a_.size(); ++i) {
      ++count_a_[a_[i]];
      where_a[a_[i]] = i;
    }
    for (size_t j = 0; j < b_.size(); ++j) ++count_b_[b_[j]];
    std::vector<bool> taken(a_.size(), false);
    for (size_t line : match_) {
      if (line != kNoLine) taken[line] = true;
    }
    for (size_t j = 0; j < b_.size(); ++j) {
      const uint32_t id = b_[j];
      if (match_[j] == kNoLine && count_a_[id] == 1 && count_b_[id] == 1 && !taken[where_a[id]]) {
        match_[j] = where_a[id];
      }
    }
  }

  // The longest common subsequence of a small stretch, by the table.
  void match_all(const Stretch& s) {
    const size_t na = s.a1 - s.a0;
    const size_t nb = s.b1 - s.b0;
    std::vector<uint32_t> longest((na + 1) * (nb + 1), 0);  // of the lines from (i, j) on
    auto at = [&](size_t i, size_t j) -> uint32_t& { return longest[i * (nb + 1) + j]; };
    for (size_t i = na; i-- > 0;) {
      for (size_t j = nb; j-- > 0;) {
        at(i, j) = a_[s.a0 + i] == b_[s.b0 + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
      }
    }
    for (size_t i = 0, j = 0; i < na && j < nb;) {
      if (a_[s.a0 + i] == b_[s.b0 + j]) {
        match_[s.b0 + j++] = s.a0 + i++;
      } else if (at(i + 1, j) >= at(i, j + 1)) {
        ++i;
      } else {
        ++j;
      }
    }
  }

  std::vector<uint32_t> a_;
  std::vector<uint32_t> b_;
  std::vector<size_t> match_;
  std::vector<uint32_t> count_a_;
  std::vector<uint32_t> count_b_;
  std::vector<size_t> where_b_;
  size_t budget_ = 0;
};

}  // namespace

std::vector<size_t> unchanged_lines(const std::vector<std::string_view>& before,
                                    const std::vector<std::string_view>& after) {
  return Matcher(before, after).run();
}
