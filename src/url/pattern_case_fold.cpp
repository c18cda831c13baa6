/*
 * Builds a table of the code points that simple case folding changes, and uses it to adapt
 * character classes to a folded subject. fold() maps a class to its foldings;
 * compact_for_folded_subject() then may save ranges, as the changed code points no longer matter.
 */
#include "url/pattern_case_fold.h"

namespace corvela::url::pattern {

const FoldingTable& folding_table() {
  static const FoldingTable table = [] {
    FoldingTable t;
    std::vector<std::pair<char32_t, char32_t>> changed;
    for (char32_t c = 0; c <= kMaxCodePoint; ++c) {
      // Jumps over the surrogates, which are not characters.
      if (c == 0xD800) c = 0xE000;
      const char32_t f = simple_case_fold(c);
      if (f != c) {
        t.pairs.emplace_back(c, f);
        changed.emplace_back(c, c);
      }
    }
    t.changed = CodePointSet::from_ranges(std::move(changed));
    return t;
  }();
  return table;
}

CodePointSet fold(const CodePointSet& set) {
  const FoldingTable& table = folding_table();
  // Keeps the members folding leaves alone, then adds the images of the others: A-C becomes a-c.
  std::vector<std::pair<char32_t, char32_t>> ranges = set.subtract(table.changed).ranges();
  for (const auto& [c, f] : table.pairs) {
    if (set.contains(c)) ranges.emplace_back(f, f);
  }
  return CodePointSet::from_ranges(std::move(ranges));
}

CodePointSet compact_for_folded_subject(const CodePointSet& set) {
  const CodePointSet& dont_care = folding_table().changed;
  std::vector<std::pair<char32_t, char32_t>> out;
  for (const auto& range : set.ranges()) {
    // Ranges 0-0x40 and 0x5B-0x60 join, because the gap A-Z holds only changed code points.
    if (!out.empty() && dont_care.contains_range(out.back().second + 1, range.first - 1)) {
      out.back().second = range.second;
    } else {
      out.push_back(range);
    }
  }
  return CodePointSet::from_ranges(std::move(out));
}

}  // namespace corvela::url::pattern
