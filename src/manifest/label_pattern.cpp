#include "manifest/label_pattern.h"

namespace corvela::manifest {

namespace {

// Matches the class starting at p[i] (the '[') against c; advances i past the class.
bool match_class(std::string_view p, std::size_t& i, char c) {
  std::size_t j = i + 1;
  bool negate = false;
  if (j < p.size() && (p[j] == '!' || p[j] == '^')) {
    negate = true;
    ++j;
  }
  bool matched = false;
  bool first = true;
  while (j < p.size() && (first || p[j] != ']')) {
    first = false;
    char lo = p[j];
    char hi = lo;
    if (j + 2 < p.size() && p[j + 1] == '-' && p[j + 2] != ']') {
      hi = p[j + 2];
      j += 2;
    }
    if (static_cast<unsigned char>(lo) <= static_cast<unsigned char>(c) &&
        static_cast<unsigned char>(c) <= static_cast<unsigned char>(hi)) {
      matched = true;
    }
    ++j;
  }
  i = j + 1;  // past ']'
  return matched != negate;
}

// The index of the "]" that closes the class starting at p[i], or npos when it never closes.
std::size_t class_close(std::string_view p, std::size_t i) {
  std::size_t j = i + 1;
  if (j < p.size() && (p[j] == '!' || p[j] == '^')) ++j;
  if (j < p.size() && p[j] == ']') ++j;
  return p.find(']', j);
}

}  // namespace

bool compile_label_pattern(std::string_view text, LabelPattern& out) {
  // A "[" inside a class is one of its members ("[[]" matches "["), so the search goes on after the class.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '[') continue;
    i = class_close(text, i);
    if (i == std::string_view::npos) return false;
  }
  out.text = std::string(text);
  return true;
}

bool matches_label(const LabelPattern& pattern, std::string_view label) {
  const std::string_view p = pattern.text;
  // Greedy match with one backtrack point for the last '*': linear in practice, never recursive.
  std::size_t pi = 0, li = 0;
  std::size_t star = std::string_view::npos, star_label = 0;
  while (li < label.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      star_label = li;
      continue;
    }
    if (pi < p.size()) {
      if (p[pi] == '?') {
        ++pi;
        ++li;
        continue;
      }
      if (p[pi] == '[') {
        std::size_t next = pi;
        if (match_class(p, next, label[li])) {
          pi = next;
          ++li;
          continue;
        }
      } else if (p[pi] == label[li]) {
        ++pi;
        ++li;
        continue;
      }
    }
    if (star == std::string_view::npos) return false;
    pi = star + 1;
    li = ++star_label;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace corvela::manifest
