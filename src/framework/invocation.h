#pragma once
// One call of a page into the host: a command name, its arguments and the promise to settle.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "framework/app_handle.h"
#include "framework/reply.h"
#include "framework/window.h"

namespace corvela::framework {

using RawBytes = std::vector<std::uint8_t>;
// The arguments as JSON text, normally an object of named arguments. Once admitted, it is one JSON document
// within the size and depth limits; handlers read from it only what they take (framework/arguments.h).
struct JsonText {
  std::string text;
};
// The argument payload: JSON text, or a raw byte body.
using Payload = std::variant<JsonText, RawBytes>;

struct Invocation {
  std::string command;
  Payload payload;
  std::shared_ptr<Window> window;  // the window of the calling web view
  AppHandle* app = nullptr;        // lives as long as the process
  std::string sender_url;          // URL of the calling page (or its Origin), as the transport saw it
  std::string webview_label;       // label of the calling web view
  Reply reply;
};

}  // namespace corvela::framework
