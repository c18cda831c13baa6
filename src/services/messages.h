#pragma once
// The texts that the services' page commands answer with (the start-with-session commands reach a page
// through the shell's too). Part of the program's interface: tests match them byte for byte. The
// window-state texts are the framework's own, in English.

#include <string_view>

namespace corvela::services::messages {

inline constexpr std::string_view kAutostartNotReady = "el servicio de inicio automático no está preparado";
// "el valor \"{name}\" de la clave Run no es texto (tipo {type})"
inline constexpr std::string_view kRunValueNotTextBefore = "el valor \"";
inline constexpr std::string_view kRunValueNotTextMiddle = "\" de la clave Run no es texto (tipo ";
inline constexpr std::string_view kRunValueNotTextAfter = ")";
inline constexpr std::string_view kBadAppPath =
    "app_path must be nonempty and contain no embedded quotes or NUL characters";
inline constexpr std::string_view kNulInArguments = "startup arguments cannot contain NUL characters";

// Each followed by the offending value.
inline constexpr std::string_view kInvalidStateFlags = "Invalid state flags bits: ";
inline constexpr std::string_view kNoWindowWithLabel = "Couldn't find window with label: ";
inline constexpr std::string_view kNoApplication = "the command came without its application";

}  // namespace corvela::services::messages
