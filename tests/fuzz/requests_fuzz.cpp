// The JSON reader and the request decoders (print, cash drawer, scale) on any text. The reader accepts
// exactly the documents nlohmann::json accepts, nested at most 128 deep; a request reads the same alone and
// as the member `req` of the payload; and a request that decodes is written back as an object and as an
// array, and both decode to the same request.

#include <algorithm>
#include <optional>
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

// The deepest nesting of containers in a document nlohmann::json accepts; nothing for any other text.
// `overflow`: it refused a number too large for a double.
std::optional<int> nlohmann_depth(std::string_view text, bool& overflow) {
  struct Depth final : nlohmann::json_sax<Value> {
    int depth = 0, deepest = 0;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return open(); }
    bool end_object() override { return --depth, true; }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return --depth, true; }
    bool key(string_t&) override { return true; }
    bool overflow = false;
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
      overflow = e.id == 406;
      return false;
    }
    bool open() {
      deepest = std::max(deepest, ++depth);
      return true;
    }
  } sax;
  const bool accepted = Value::sax_parse(text.begin(), text.end(), &sax);
  overflow = sax.overflow;
  if (!accepted) return std::nullopt;
  return sax.deepest;
}

template <class Request, class Decode>
void check_request(std::string_view text, bool wrappable, Decode decode, json::Wanted wanted,
                   std::initializer_list<const char*> names) {
  const auto node = json::read_document(text, wanted);
  if (!node) return;
  const std::expected<Request, std::string> request = decode(*node);

  if (!wrappable) return;
  // As the dispatcher reads it: the member `req` of the payload object.
  const std::string payload = "{\"other\":[1,{\"req\":0}],\"req\":" + std::string(text) + "}";
  const auto member = json::read_member(payload, "req", wanted);
  FUZZ_CHECK(member.has_value() && member->has_value(), "the payload around it does not read: %s",
             member ? "no member" : member.error().c_str());
  const std::expected<Request, std::string> taken = decode(**member);
  FUZZ_CHECK(taken.has_value() == request.has_value(), "alone and as `req` it decodes differently");
  if (!request) {
    FUZZ_CHECK(!request.error().empty(), "refusal without a reason");
    FUZZ_CHECK(taken.error() == request.error(), "alone it fails with %s, as `req` with %s", request.error().c_str(),
               taken.error().c_str());
    return;
  }
  FUZZ_CHECK(fields(*taken) == fields(*request), "alone and as `req` it decodes to other requests");

  const auto [array, object] = written(*request, names);
  for (const Value& form : {array, object}) {
    const std::string again_text = form.dump(-1, ' ', false, Value::error_handler_t::strict);
    const auto again_node = json::read_document(again_text, wanted);
    FUZZ_CHECK(again_node.has_value(), "%s does not read: %s", again_text.c_str(), again_node.error().c_str());
    const std::expected<Request, std::string> again = decode(*again_node);
    FUZZ_CHECK(again.has_value(), "%s refused: %s", again_text.c_str(), again.error().c_str());
    FUZZ_CHECK(fields(*again) == fields(*request), "%s decodes to another request", again_text.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  // nlohmann::json ends a text at a NUL byte; the host's check reads on past it. Neither is wrong for a
  // page's arguments, which hold no NUL, so texts with one are left out of the comparison.
  if (text.find('\0') != std::string_view::npos) {
    (void)json::check_document(text);
    (void)json::read_document(text);
    return 0;
  }
  bool overflow = false;
  const std::optional<int> depth = nlohmann_depth(text, overflow);
  // An integer too large even for a double: nlohmann::json refuses the text, the host reads it and then
  // refuses the value as out of range, which is what a page is told of any integer beyond 64 bits.
  if (overflow) {
    (void)json::check_document(text);
    return 0;
  }
  const bool document = depth && *depth <= json::kDefaultMaxDepth;
  const std::optional<std::string> fault = json::check_document(text);
  FUZZ_CHECK(fault.has_value() != document, "%s: nlohmann::json reads it (depth %d), the check says %s",
             fuzz::escaped(text.substr(0, 200)).c_str(), depth.value_or(-1), fault.value_or("nothing").c_str());
  const auto whole = json::read_document(text);
  FUZZ_CHECK(whole.has_value() == document, "%s: the check and the read disagree",
             fuzz::escaped(text.substr(0, 200)).c_str());
  if (!document) return 0;
  (void)json::describe(*whole);
  // Inside a payload it is one level deeper, and a byte order mark may only begin a text.
  const bool wrappable = *depth < json::kDefaultMaxDepth && !text.starts_with("\xEF\xBB\xBF");

  check_request<peripherals::PrintEscPosRequest>(
      text, wrappable, peripherals::decode_print_request, peripherals::print_request_members(),
      {"mode", "printerIp", "printerPort", "printerName", "text", "rawBase64", "openDrawer", "copies"});
  check_request<peripherals::CashDrawerRequest>(text, wrappable, peripherals::decode_cash_drawer_request,
                                                peripherals::cash_drawer_request_members(),
                                                {"mode", "printerIp", "printerPort", "printerName"});
  check_request<peripherals::ReadScaleRequest>(text, wrappable, peripherals::decode_read_scale_request,
                                               peripherals::read_scale_request_members(),
                                               {"port", "baudRate", "protocol"});
  return 0;
}
