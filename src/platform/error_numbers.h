#pragma once
// Win32 error numbers that more than one platform contract speaks in (each contract keeps its own others).

#include <cstdint>

namespace corvela::platform {

inline constexpr std::uint32_t kErrorTimeout = 1460;  // ERROR_TIMEOUT; SendMessageTimeoutW leaves it too

}  // namespace corvela::platform
