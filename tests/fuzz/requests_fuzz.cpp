// The JSON request decoders (print, cash drawer, scale) on any document. A request that decodes is written
// back as an object and as an array, and both decode to the same request.

#include <string>
#include <tuple>

#include "fuzz_check.h"
#include "json/decode.h"
#include "peripherals/print_request.h"
#include "peripherals/scale_reading.h"

using namespace corvela;

namespace {

using json::Value;

template <class T>
Value optional_value(const std::optional<T>& value) {
  return value ? Value(*value) : Value(nullptr);
}

auto fields(const peripherals::PrintEscPosRequest& r) {
  return std::tie(r.mode, r.printerIp, r.printerPort, r.printerName, r.text, r.rawBase64, r.openDrawer, r.copies);
}
auto fields(const peripherals::CashDrawerRequest& r) {
  return std::tie(r.mode, r.printerIp, r.printerPort, r.printerName);
}
auto fields(const peripherals::ReadScaleRequest& r) { return std::tie(r.port, r.baudRate, r.protocol); }

// The request as an array in declaration order, and as an object keyed by member name.
template <class Request>
std::pair<Value, Value> written(const Request& request, std::initializer_list<const char*> names) {
  Value array = Value::array();
  std::apply(
      [&](const auto&... member) {
        auto add = [&](const auto& m) {
          if constexpr (requires { m.has_value(); }) {
            array.push_back(optional_value(m));
          } else {
            array.push_back(m);
          }
        };
        (add(member), ...);
      },
      fields(request));
  Value object = Value::object();
  std::size_t i = 0;
  for (const char* name : names) object[name] = array[i++];
  return {array, object};
}

template <class Request, class Decode>
void check_round_trip(const Value& value, Decode decode, std::initializer_list<const char*> names) {
  const std::expected<Request, std::string> request = decode(value);
  if (!request) {
    FUZZ_CHECK(!request.error().empty(), "refusal without a reason");
    return;
  }
  const auto [array, object] = written(*request, names);
  for (const Value& form : {array, object}) {
    const std::expected<Request, std::string> again = decode(form);
    FUZZ_CHECK(again.has_value(), "%s refused: %s", form.dump().c_str(), again.error().c_str());
    FUZZ_CHECK(fields(*again) == fields(*request), "%s decodes to another request", form.dump().c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const std::optional<Value> document = json::parse_document(fuzz::as_text(data, size), &error);
  if (!document) {
    FUZZ_CHECK(!error.empty(), "refusal without a reason");
    return 0;
  }
  check_round_trip<peripherals::PrintEscPosRequest>(
      *document, peripherals::decode_print_request,
      {"mode", "printerIp", "printerPort", "printerName", "text", "rawBase64", "openDrawer", "copies"});
  check_round_trip<peripherals::CashDrawerRequest>(*document, peripherals::decode_cash_drawer_request,
                                                   {"mode", "printerIp", "printerPort", "printerName"});
  check_round_trip<peripherals::ReadScaleRequest>(*document, peripherals::decode_read_scale_request,
                                                  {"port", "baudRate", "protocol"});
  // The fault texts describe the value; describing never fails, whatever the value.
  (void)json::describe(*document);
  return 0;
}
