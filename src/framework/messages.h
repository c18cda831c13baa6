#pragma once
// The framework's own texts that a page receives, in English as the framework writes them. Part of the
// program's interface: tests match them byte for byte.

#include <string>
#include <string_view>

#include "text/join.h"

namespace corvela::framework {

// "Command {command} not found": a name that no handler takes.
inline std::string command_not_found(std::string_view command) {
  return text::join({"Command ", command, " not found"});
}

namespace messages {

// A call that was still queued when the event loop ended.
inline std::string exiting(std::string_view command) {
  return text::join({"command ", command, " refused: the application is exiting"});
}
// A handler that threw; `what` is empty when what it threw has no description.
inline std::string command_failed(std::string_view command, std::string_view what) {
  if (what.empty()) return text::join({"command ", command, " failed"});
  return text::join({"command ", command, " failed: ", what});
}

// The inner texts of an argument that cannot be taken.
inline std::string missing_key(std::string_view command, std::string_view key) {
  return text::join({"command ", command, " missing required key ", key});
}
inline std::string bytes_payload(std::string_view command, std::string_view key) {
  return text::join({"command ", command, " expected a value for key ", key, " but the IPC call used a bytes payload"});
}

// The reasons for refusing a payload outright.
inline std::string bytes_too_large(std::size_t limit) {
  return text::join({"the bytes payload is larger than ", std::to_string(limit), " bytes"});
}
inline std::string json_too_large(std::size_t limit) {
  return text::join({"the JSON payload is larger than ", std::to_string(limit), " bytes"});
}
inline constexpr std::string_view kNotBase64 = "the bytes are not Base64";

}  // namespace messages

// "invalid args `{key}` for command `{command}`: {inner}"
inline std::string invalid_args(std::string_view key, std::string_view command, std::string_view inner) {
  return text::join({"invalid args `", key, "` for command `", command, "`: ", inner});
}

// "invalid IPC payload for command `{command}`: {why}"
inline std::string invalid_payload(std::string_view command, std::string_view why) {
  return text::join({"invalid IPC payload for command `", command, "`: ", why});
}

}  // namespace corvela::framework
