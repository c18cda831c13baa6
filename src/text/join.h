#pragma once
// One text made of several pieces, appended in turn into one allocation. The message tables build their
// texts with it: GCC 12's inliner misreads chains of `"literal" + std::string` in optimised builds.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace corvela::text {

inline std::string join(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string out;
  out.reserve(size);
  for (const std::string_view piece : pieces) out.append(piece);
  return out;
}

}  // namespace corvela::text
