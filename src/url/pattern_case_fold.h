// Case folding of the URL pattern matcher's regular expressions under ignore case: as the "v"
// flag of ECMAScript does it, the pattern's classes and the input are both compared by simple case
// folding, so a class becomes the set of the foldings of its members.
#pragma once

#include <utility>
#include <vector>

#include "url/pattern_code_point_set.h"

namespace corvela::url::pattern {

// Every code point whose simple case folding is another code point, with that folding, and the
// set of those code points. Built once on first use (ignore case with a regexp group only).
struct FoldingTable {
  std::vector<std::pair<char32_t, char32_t>> pairs;
  CodePointSet changed;
};

const FoldingTable& folding_table();

// The image of `set` under simple case folding: the class the folded input is tested against.
CodePointSet fold(const CodePointSet& set);

// Under ignore case the subject is folded, so it never holds a code point that folding changes:
// such code points may join a class or not, whichever takes fewer ranges. Gaps made only of them
// are closed, which keeps "\D" or "[^a]" a couple of ranges instead of a thousand.
CodePointSet compact_for_folded_subject(const CodePointSet& set);

}  // namespace corvela::url::pattern
