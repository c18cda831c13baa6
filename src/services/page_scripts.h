#pragma once
// The services' page API scripts (src/services/*.js), embedded at build time. The framework injects each
// service's script after the host bridge into every page of window `main`.

#include <string_view>

namespace corvela::services {

extern const std::string_view kAutostartPageApiScript;    // window.ruzudev.autostart
extern const std::string_view kWindowStatePageApiScript;  // window.ruzudev.windowState

}  // namespace corvela::services
