#pragma once
// The requests of print_escpos_silent and open_cash_drawer, and the result both answer with.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "json/decode.h"

namespace corvela::peripherals {

// Members in declaration order, which is also the element order of the array form.
struct PrintEscPosRequest {
  std::string mode;
  std::optional<std::string> printerIp;
  std::optional<std::uint16_t> printerPort;
  std::optional<std::string> printerName;
  std::optional<std::string> text;
  std::optional<std::string> rawBase64;
  std::optional<bool> openDrawer;
  std::optional<std::uint8_t> copies;
};

struct CashDrawerRequest {
  std::string mode;
  std::optional<std::string> printerIp;
  std::optional<std::uint16_t> printerPort;
  std::optional<std::string> printerName;
};

struct PrintResult {
  bool ok = true;
  std::uint64_t bytesSent = 0;
  std::string mode;
  std::string detail;
};

// What a read of the payload keeps of the value under the argument key `req`: the request's member names.
json::Wanted print_request_members();
json::Wanted cash_drawer_request_members();

// Decode the value found under `req`, read with the request's member names; a fault is the first one met.
std::expected<PrintEscPosRequest, std::string> decode_print_request(const json::Node& value);
std::expected<CashDrawerRequest, std::string> decode_cash_drawer_request(const json::Node& value);

// {"ok":true,"bytesSent":200,"mode":"tcp","detail":"..."}
std::string encode_print_result(const PrintResult& result);

}  // namespace corvela::peripherals
