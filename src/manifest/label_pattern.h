#pragma once
// Shell-style wildcard patterns for window and webview labels: "*" any run, "?" one character,
// "[abc]" / "[a-z]" / "[!a]" a class; everything else matches itself.

#include <string>
#include <string_view>

namespace corvela::manifest {

struct LabelPattern {
  std::string text;
};

// Fails on a class that is never closed.
bool compile_label_pattern(std::string_view text, LabelPattern& out);
bool matches_label(const LabelPattern& pattern, std::string_view label);

}  // namespace corvela::manifest
