#pragma once
// The texts that the printing, drawer, scale and list commands answer a page with, Spanish as the shop
// reads them. Part of the program's interface: pages show them and tests match them byte for byte. Each
// names the object that failed first and the system's own text last.

#include <cstdint>
#include <string>
#include <string_view>

#include "text/join.h"

namespace corvela::peripherals::messages {

// Raw TCP to a printer; `address` is "ip:port".
inline std::string bad_printer_address(std::string_view address, std::string_view why) {
  return text::join({"Dirección de impresora inválida (", address, "): ", why});
}
inline std::string cannot_resolve_printer(std::string_view address) {
  return text::join({"No se pudo resolver ", address});
}
inline std::string cannot_connect_printer(std::string_view address, std::string_view why) {
  return text::join({"No se pudo conectar a impresora TCP ", address, ": ", why});
}
// Followed by the socket's text.
inline std::string send_failed_prefix(std::string_view address) {
  return text::join({"Error enviando bytes ESC/POS a ", address, ": "});
}
inline constexpr std::string_view kWholeBufferNotWritten = "failed to write whole buffer";

// The spooler; `printer` is the printer's name, Win32 errors in plain decimal.
inline std::string win32_error(std::uint32_t error) {
  return text::join({"(Win32 error ", std::to_string(error), ")"});
}
inline constexpr std::string_view kNoDefaultPrinter = "No hay impresora predeterminada configurada en Windows.";
inline std::string no_default_printer(std::uint32_t error) {
  return text::join({"No hay impresora predeterminada configurada en Windows ", win32_error(error), "."});
}
inline std::string cannot_get_default_printer(std::uint32_t error) {
  return text::join({"No se pudo obtener la impresora predeterminada de Windows ", win32_error(error), "."});
}
inline constexpr std::string_view kEmptyDefaultPrinter = "La impresora predeterminada de Windows está vacía.";
inline std::string cannot_open_printer(std::string_view printer, std::uint32_t error) {
  return text::join({"No se pudo abrir la impresora '", printer, "' en Windows ", win32_error(error), "."});
}
inline std::string start_doc_failed(std::string_view printer, std::uint32_t error) {
  return text::join({"StartDocPrinterW falló para '", printer, "' ", win32_error(error), "."});
}
inline std::string start_page_failed(std::string_view printer, std::uint32_t error) {
  return text::join({"StartPagePrinter falló para '", printer, "' ", win32_error(error), "."});
}
inline std::string write_failed(std::string_view printer, std::uint64_t written, std::uint32_t error) {
  return text::join(
      {"WritePrinter falló para '", printer, "' tras ", std::to_string(written), " bytes ", win32_error(error), "."});
}
inline std::string write_stalled(std::string_view printer, std::uint64_t written, std::uint64_t total) {
  return text::join({"WritePrinter no pudo escribir más bytes en '", printer, "' tras ", std::to_string(written),
                     " de ", std::to_string(total), " bytes."});
}
inline std::string end_job_failed(std::string_view printer, std::uint32_t error) {
  return text::join({"Error cerrando trabajo de impresión en '", printer, "' ", win32_error(error), "."});
}

// The printer list.
inline std::string cannot_size_printer_list(std::uint32_t error) {
  return text::join(
      {"No se pudo consultar el tamaño de lista de impresoras Windows (Win32 error ", std::to_string(error), ")."});
}
inline std::string cannot_list_printers(std::uint32_t error) {
  return text::join({"No se pudieron enumerar las impresoras de Windows (Win32 error ", std::to_string(error), ")."});
}

// The print and drawer commands: a Base64 fault (followed by the decoder's text), and the result's detail.
inline constexpr std::string_view kBadBase64 = "Base64 ESC/POS inválido: ";
inline std::string printed_by_tcp(std::string_view address) { return text::join({"Impreso por TCP ", address}); }
inline std::string printed_silently(std::string_view printer) {
  return text::join({"Impreso silenciosamente en ", printer});
}
inline std::string drawer_pulse_sent(std::string_view target) { return text::join({"Pulso RJ-11 enviado a ", target}); }

// The strict Base64 decoder's faults; positions count from 0.
inline std::string misplaced_padding(std::size_t position) {
  return text::join({"relleno '=' fuera de lugar en la posición ", std::to_string(position)});
}
inline std::string invalid_base64_character(std::string_view described, std::size_t position) {
  return text::join({"carácter no válido ", described, " en la posición ", std::to_string(position)});
}
inline std::string length_not_multiple_of_4(std::size_t length, bool padding_missing) {
  return text::join(
      {"longitud ", std::to_string(length), " no es múltiplo de 4", padding_missing ? " (falta el relleno '=')" : ""});
}
inline std::string nonzero_trailing_bits(std::size_t position) {
  return text::join({"bits sobrantes distintos de cero en el último carácter, posición ", std::to_string(position)});
}

// The scale: the port, then the system's text.
inline std::string cannot_open_scale_port(std::string_view port, std::uint32_t baud, std::string_view why) {
  return text::join({"No se pudo abrir el puerto ", port, " a ", std::to_string(baud), " bps: ", why});
}
inline std::string scale_read_failed(std::string_view port, std::string_view why) {
  return text::join({"Error leyendo báscula en ", port, ": ", why});
}
// A reading's `error` when the reply holds no usable weight.
inline constexpr std::string_view kScaleNoReply = "Sin respuesta de la báscula.";
inline constexpr std::string_view kScaleNoNumber = "Trama de báscula sin valor numérico.";
inline constexpr std::string_view kScaleNoDigits = "Trama de báscula sin dígitos válidos.";
inline constexpr std::string_view kScaleBadNumber = "Valor numérico inválido de báscula.";

// The serial-port list.
inline std::string cannot_list_serial_ports(std::string_view why) {
  return text::join({"No se pudieron enumerar los puertos Serial/USB: ", why});
}

}  // namespace corvela::peripherals::messages
