// Sets of code points for the URL pattern matcher's regular expressions: what a character class,
// a class escape or a wildcard stands for, before it is written out as std::wregex syntax.
#pragma once

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "url/pattern_text.h"

namespace corvela::url::pattern {

// A set of code points as sorted, disjoint, non-adjacent closed ranges.
class CodePointSet {
 public:
  CodePointSet() = default;
  static CodePointSet single(char32_t c) { return range(c, c); }
  // Skips normalize(), as a single range is already in order; lo must not be above hi.
  static CodePointSet range(char32_t lo, char32_t hi) {
    CodePointSet s;
    s.ranges_.emplace_back(lo, hi);
    return s;
  }
  // Accepts ranges in any order, overlapping or touching, and brings them into the form the other
  // methods rely on.
  static CodePointSet from_ranges(std::vector<std::pair<char32_t, char32_t>> ranges) {
    CodePointSet s;
    s.ranges_ = std::move(ranges);
    s.normalize();
    return s;
  }

  void add(char32_t lo, char32_t hi) {
    ranges_.emplace_back(lo, hi);
    normalize();
  }
  void add(const CodePointSet& other) {
    ranges_.insert(ranges_.end(), other.ranges_.begin(), other.ranges_.end());
    normalize();
  }
  // Collects the gaps between the ranges, with next as the first code point not yet dealt with. A
  // range that reaches kMaxCodePoint leaves no tail to add. The empty set gives the full range.
  CodePointSet complement() const {
    CodePointSet out;
    char32_t next = 0;
    bool open = true;
    for (const auto& [lo, hi] : ranges_) {
      if (lo > next) out.ranges_.emplace_back(next, lo - 1);
      if (hi >= kMaxCodePoint) {
        open = false;
        break;
      }
      next = hi + 1;
    }
    if (open) out.ranges_.emplace_back(next, kMaxCodePoint);
    return out;
  }
  // Walks both sorted lists together, so the result comes out sorted and needs no normalize().
  CodePointSet intersect(const CodePointSet& other) const {
    CodePointSet out;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < ranges_.size() && j < other.ranges_.size()) {
      const char32_t lo = std::max(ranges_[i].first, other.ranges_[j].first);
      const char32_t hi = std::min(ranges_[i].second, other.ranges_[j].second);
      if (lo <= hi) out.ranges_.emplace_back(lo, hi);
      // The range that ends first cannot meet anything further in the other list, so it is the one
      // to leave behind.
      if (ranges_[i].second < other.ranges_[j].second)
        ++i;
      else
        ++j;
    }
    return out;
  }
  CodePointSet subtract(const CodePointSet& other) const { return intersect(other.complement()); }
  bool contains_range(char32_t lo, char32_t hi) const {
    // Finds the last range that starts at or before lo. Since touching ranges are merged, lo to hi
    // is contained only if this one range reaches hi.
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), lo,
                               [](char32_t v, const std::pair<char32_t, char32_t>& r) { return v < r.first; });
    return it != ranges_.begin() && std::prev(it)->second >= hi;
  }
  bool contains(char32_t c) const {
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), c,
                               [](char32_t v, const std::pair<char32_t, char32_t>& r) { return v < r.first; });
    return it != ranges_.begin() && std::prev(it)->second >= c;
  }
  const std::vector<std::pair<char32_t, char32_t>>& ranges() const { return ranges_; }

 private:
  // Restores the invariant after ranges were put in unchecked; the binary searches and the
  // pairwise walk depend on it.
  void normalize() {
    std::sort(ranges_.begin(), ranges_.end());
    std::vector<std::pair<char32_t, char32_t>> merged;
    for (const auto& r : ranges_) {
      // The + 1 also joins neighbours: 1-3 and 4-6 become 1-6.
      if (!merged.empty() && r.first <= merged.back().second + 1) {
        // The maximum matters for nested ranges: after 1-10, a range 2-3 must not shorten the end
        // to 3.
        merged.back().second = std::max(merged.back().second, r.second);
      } else {
        merged.push_back(r);
      }
    }
    ranges_ = std::move(merged);
  }
  std::vector<std::pair<char32_t, char32_t>> ranges_;
};

}  // namespace corvela::url::pattern
