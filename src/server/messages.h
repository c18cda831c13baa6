#pragma once
// The texts that the health check answers a page with. They are part of the program's interface: the
// launcher page tells an address error from a connection error by the words "Protocolo", "URL" and "HTTP
// sin cifrar" in them, and tests match them byte for byte.

#include <string_view>

namespace corvela::server::messages {

// The five refusals of the address rules; "{}" is where the offending text goes.
inline constexpr std::string_view kEmptyUrl = "La URL del servidor no puede estar vacía.";
inline constexpr std::string_view kInvalidUrl = "URL del servidor inválida: '{}'";
inline constexpr std::string_view kNoHost = "La URL '{}' no incluye un host válido.";
inline constexpr std::string_view kPlainHttpNotLocal =
    "Por seguridad, HTTP sin cifrar solo está permitido para localhost o red LAN privada (no '{}'). Usa HTTPS.";
inline constexpr std::string_view kSchemeNotAllowed =
    "Protocolo no permitido ('{}://'). Solo se permite https:// o http:// en LAN local.";

// The probe's failures, in a result with ok false: the prefixes are followed by "host:port" (and, for a
// failed lookup, ": " and the resolver's text).
inline constexpr std::string_view kCannotResolve = "No se pudo resolver ";
inline constexpr std::string_view kNoAddresses = "Sin direcciones IP disponibles para ";
inline constexpr std::string_view kBudgetSpent = "Tiempo de espera agotado al conectar con el servidor.";

// A check that ended abnormally: followed by the failure's description.
inline constexpr std::string_view kCheckFailed = "Error verificando conectividad con el servidor: ";

}  // namespace corvela::server::messages
