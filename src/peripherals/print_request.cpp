/*
 * Turns a JSON value into a print or cash drawer request, and a print result back into JSON text.
 * Each request type has a table that pairs member names with small decoder functions, and decode
 * hands that table to json::decode_record to fill a fresh record. The name lists given out for
 * reading the payload are built from the same tables, so the names kept and the names decoded
 * cannot drift apart.
 */
#include "peripherals/print_request.h"

#include <array>

namespace corvela::peripherals {

namespace {

// The drawer request is the first four members of the print request, so both tables share these decoders.
template <class R>
json::Fault mode(const json::Node& v, R& r) {
  return json::decode_string(v, r.mode);
}
template <class R>
json::Fault printer_ip(const json::Node& v, R& r) {
  return json::decode_optional_string(v, r.printerIp);
}
template <class R>
json::Fault printer_port(const json::Node& v, R& r) {
  // The field sets the width: the same decoder call serves this 16-bit port and the 8-bit copies.
  return json::decode_optional_uint(v, r.printerPort);
}
template <class R>
json::Fault printer_name(const json::Node& v, R& r) {
  return json::decode_optional_string(v, r.printerName);
}

json::Fault text(const json::Node& v, PrintEscPosRequest& r) { return json::decode_optional_string(v, r.text); }
json::Fault raw_base64(const json::Node& v, PrintEscPosRequest& r) {
  return json::decode_optional_string(v, r.rawBase64);
}
json::Fault open_drawer(const json::Node& v, PrintEscPosRequest& r) {
  return json::decode_optional_bool(v, r.openDrawer);
}
json::Fault copies(const json::Node& v, PrintEscPosRequest& r) { return json::decode_optional_uint(v, r.copies); }

// Rows follow the struct's declaration order, which is also the array form's element order, so a
// new member takes the same place in both and the array size grows with it. Only mode is marked
// true, and it is the one field that is not optional.
constexpr std::array<json::Member<PrintEscPosRequest>, 8> kPrintMembers{{
    {"mode", mode<PrintEscPosRequest>, true},
    {"printerIp", printer_ip<PrintEscPosRequest>},
    {"printerPort", printer_port<PrintEscPosRequest>},
    {"printerName", printer_name<PrintEscPosRequest>},
    {"text", text},
    {"rawBase64", raw_base64},
    {"openDrawer", open_drawer},
    {"copies", copies},
}};

constexpr std::array<json::Member<CashDrawerRequest>, 4> kDrawerMembers{{
    {"mode", mode<CashDrawerRequest>, true},
    {"printerIp", printer_ip<CashDrawerRequest>},
    {"printerPort", printer_port<CashDrawerRequest>},
    {"printerName", printer_name<CashDrawerRequest>},
}};

constexpr auto kPrintNames = json::member_names(kPrintMembers);
constexpr auto kDrawerNames = json::member_names(kDrawerMembers);

template <class Record, std::size_t N>
std::expected<Record, std::string> decode(const json::Node& value, std::string_view expecting,
                                          const std::array<json::Member<Record>, N>& members) {
  Record record;
  // A fault that tests true holds the message, which is moved out as the error; the partly filled
  // record is dropped.
  if (json::Fault fault = json::decode_record<Record>(value, expecting, members, record)) {
    return std::unexpected(std::move(*fault));
  }
  return record;
}

}  // namespace

json::Wanted print_request_members() { return kPrintNames; }
json::Wanted cash_drawer_request_members() { return kDrawerNames; }

std::expected<PrintEscPosRequest, std::string> decode_print_request(const json::Node& value) {
  return decode(value, "struct PrintEscPosRequest", kPrintMembers);
}

std::expected<CashDrawerRequest, std::string> decode_cash_drawer_request(const json::Node& value) {
  return decode(value, "struct CashDrawerRequest", kDrawerMembers);
}

std::string encode_print_result(const PrintResult& result) {
  std::string out = "{\"ok\":";
  out += result.ok ? "true" : "false";
  out += ",\"bytesSent\":" + std::to_string(result.bytesSent);
  // Free text goes through json::quote, while the byte count above is written as a bare number.
  out += ",\"mode\":" + json::quote(result.mode);
  out += ",\"detail\":" + json::quote(result.detail);
  out += '}';
  return out;
}

}  // namespace corvela::peripherals
