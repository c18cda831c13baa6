// The JSON request decoders (print, cash drawer, scale) on any document. A request that decodes is written
// back as an object and as an array, and both decode to the same request.

#include <string>
#include <tuple>

#include "fuzz_check.h"
#include "json/decode.h"
#include "json/read.h"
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

// The text read as the dispatcher reads the value under `req`: keeping the request's members.
template <class Request, class Decode>
void check_round_trip(std::string_view text, Decode decode, json::Wanted wanted,
                      std::initializer_list<const char*> names) {
  const std::expected<json::Node, std::string> value = json::read_document(text, wanted);
  if (!value) {
    FUZZ_CHECK(!value.error().empty(), "refusal without a reason");
    return;
  }
  (void)json::describe(*value);  // describing never fails, whatever the value
  const std::expected<Request, std::string> request = decode(*value);
  if (!request) {
    FUZZ_CHECK(!request.error().empty(), "refusal without a reason");
    return;
  }
  const auto [array, object] = written(*request, names);
  for (const Value& form : {array, object}) {
    const std::string form_text = form.dump();
    const auto form_value = json::read_document(form_text, wanted);
    FUZZ_CHECK(form_value.has_value(), "%s does not read back", form_text.c_str());
    const std::expected<Request, std::string> again = decode(*form_value);
    FUZZ_CHECK(again.has_value(), "%s refused: %s", form_text.c_str(), again.error().c_str());
    FUZZ_CHECK(fields(*again) == fields(*request), "%s decodes to another request", form_text.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  check_round_trip<peripherals::PrintEscPosRequest>(
      text, peripherals::decode_print_request, peripherals::print_request_members(),
      {"mode", "printerIp", "printerPort", "printerName", "text", "rawBase64", "openDrawer", "copies"});
  check_round_trip<peripherals::CashDrawerRequest>(text, peripherals::decode_cash_drawer_request,
                                                   peripherals::cash_drawer_request_members(),
                                                   {"mode", "printerIp", "printerPort", "printerName"});
  check_round_trip<peripherals::ReadScaleRequest>(text, peripherals::decode_read_scale_request,
                                                  peripherals::read_scale_request_members(),
                                                  {"port", "baudRate", "protocol"});
  return 0;
}
