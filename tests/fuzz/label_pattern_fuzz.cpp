// Label patterns: compared with a plain recursive reading of the wildcard rules ("*" any run, "?" one
// byte, "[abc]" "[a-z]" "[!a]" "[^a]" a class whose first member may be "]", a "-" before "]" itself).

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "manifest/label_pattern.h"

using namespace corvela;

namespace {

// The end of the class that opens at p[i] (one past its "]"), or npos when it never closes.
std::size_t class_end(std::string_view p, std::size_t i) {
  // The search for the closing "]" starts after the "[", an optional negation mark and one "]"
  // that counts as a member. For "[]a]" at i = 0, j reaches 2, the "]" at 3 closes the class and 4
  // is returned; "[]" alone never closes.
  std::size_t j = i + 1;
  if (j < p.size() && (p[j] == '!' || p[j] == '^')) ++j;
  if (j < p.size() && p[j] == ']') ++j;
  const std::size_t close = p.find(']', j);
  return close == std::string_view::npos ? close : close + 1;
}

// Needs an `end` that class_end returned for the same `i`, and not npos. The members then lie
// between the opening marks and end - 1, and there is at least one.
bool in_class(std::string_view p, std::size_t i, std::size_t end, unsigned char c) {
  std::size_t j = i + 1;
  const bool negate = p[j] == '!' || p[j] == '^';
  if (negate) ++j;
  bool matched = false;
  for (bool first = true; j < end - 1; first = false) {
    if (!first && p[j] == ']') break;
    unsigned char lo = static_cast<unsigned char>(p[j]), hi = lo;
    // A "-" makes a range only if a member follows it before the closing "]". In "[a-z]" end is 5
    // and 3 < 4 holds, so hi becomes "z"; in "[a-]" end is 4 and 3 < 3 fails, so "a" and "-" are
    // each read alone.
    if (j + 2 < end - 1 && p[j + 1] == '-') {
      hi = static_cast<unsigned char>(p[j + 2]);
      j += 2;
    }
    // Bytes compare as unsigned, so those from 0x80 up sort after ASCII. A reversed range such as
    // "z-a" matches nothing.
    matched = matched || (lo <= c && c <= hi);
    ++j;
  }
  return matched != negate;
}

struct Reference {
  std::string_view p, s;
  // Each pair is worked out once; without this, a pattern with many "*" could take exponential
  // time on a label that does not match.
  std::vector<signed char> memo;  // -1 unknown, else the answer, for (pattern index, label index)

  bool match(std::size_t pi, std::size_t si) {
    // The reference stays valid through the recursive calls because `memo` is never resized. Both
    // indexes may equal their text's length, hence the + 1 in the row width and in the allocation.
    signed char& known = memo[pi * (s.size() + 1) + si];
    if (known >= 0) return known != 0;
    bool result = false;
    if (pi == p.size()) {
      result = si == s.size();
    } else if (p[pi] == '*') {
      // The star either ends here, matching nothing more, or takes one byte and stays in force.
      result = match(pi + 1, si) || (si < s.size() && match(pi, si + 1));
    } else if (si < s.size()) {
      if (p[pi] == '?') {
        result = match(pi + 1, si + 1);
      } else if (p[pi] == '[') {
        const std::size_t end = class_end(p, pi);
        // `end` cannot be npos here: the target runs the matcher only after finding every class in
        // the pattern closed.
        result = in_class(p, pi, end, static_cast<unsigned char>(s[si])) && match(end, si + 1);
      } else {
        result = p[pi] == s[si] && match(pi + 1, si + 1);
      }
    }
    known = result ? 1 : 0;
    return result;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first field exists even for empty input. Without a NUL the whole input is the pattern and
  // the label is "main".
  const auto fields = fuzz::split_fields(fuzz::as_text(data, size), 2);
  const std::string_view text = fields[0];
  const std::string_view label = fields.size() > 1 ? fields[1] : std::string_view("main");

  bool closed = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '[') {
      const std::size_t end = class_end(text, i);
      if (end == std::string_view::npos) {
        closed = false;
        break;
      }
      // The scan resumes after the class, since a "[" inside it is a plain member. In "[[]" the
      // class closes at index 2; looking again from index 1 would wrongly report an unclosed one.
      i = end - 1;
    }
  }
  manifest::LabelPattern pattern;
  const bool compiled = manifest::compile_label_pattern(text, pattern);
  FUZZ_CHECK(compiled == closed, "pattern %s compiled: %d", fuzz::escaped(text).c_str(), compiled);
  if (!compiled) return 0;

  Reference reference{text, label, std::vector<signed char>((text.size() + 1) * (label.size() + 1), -1)};
  const bool expected = reference.match(0, 0);
  FUZZ_CHECK(manifest::matches_label(pattern, label) == expected, "pattern %s on label %s should give %d",
             fuzz::escaped(text).c_str(), fuzz::escaped(label).c_str(), expected);
  return 0;
}
