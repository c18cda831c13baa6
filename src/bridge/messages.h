#pragma once
// The texts that the dispatcher itself answers a page with (the commands' own come from their areas).

#include <string_view>

namespace corvela::bridge::messages {

// A command that acts on the calling window, called from a web view that is not a window's.
inline constexpr std::string_view kNotAWindow = "the calling webview is not the webview of a window";
// The description of a task that ended by throwing something that is not an exception.
inline constexpr std::string_view kUnknownFailure = "fallo desconocido";

}  // namespace corvela::bridge::messages
