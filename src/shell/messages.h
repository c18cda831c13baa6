#pragma once
// The texts that the shell's commands answer a page with. They are part of the program's interface: pages
// show them and tests match them byte for byte. Each prefix is followed by the failure's own description.

#include <string_view>

namespace corvela::shell::messages {

// Start-up puts the start-with-session service into managed state; without it the commands say so.
inline constexpr std::string_view kNoAutostartService = "el servicio de inicio automático no está disponible";
inline constexpr std::string_view kAutostartQueryFailed = "No se pudo consultar el inicio automático: ";
inline constexpr std::string_view kAutostartEnableFailed = "No se pudo activar el inicio automático: ";
inline constexpr std::string_view kAutostartDisableFailed = "No se pudo desactivar el inicio automático: ";
inline constexpr std::string_view kAutostartVerifyFailed = "No se pudo verificar el inicio automático: ";

inline constexpr std::string_view kHideToTrayFailed = "No se pudo minimizar a la bandeja del sistema: ";
inline constexpr std::string_view kFullscreenReadFailed = "No se pudo leer el estado de pantalla completa: ";
inline constexpr std::string_view kFullscreenSetFailed = "No se pudo cambiar el modo pantalla completa: ";

}  // namespace corvela::shell::messages
