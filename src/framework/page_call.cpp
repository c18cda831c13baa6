#include "framework/page_call.h"

#include <array>
#include <cstdint>
#include <random>

#include "json/decode.h"

namespace corvela::framework {

std::string make_invoke_key() {
  std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  key.reserve(32);
  for (int i = 0; i < 4; ++i) {
    std::uint32_t word = device();
    for (int j = 0; j < 8; ++j) {
      key.push_back(kHex[word & 0xF]);
      word >>= 4;
    }
  }
  return key;
}

bool invoke_key_matches(std::string_view expected, std::string_view received) {
  // The length of the key is no secret; its contents are.
  if (expected.size() != received.size() || expected.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    diff |= static_cast<unsigned char>(expected[i] ^ received[i]);
  }
  return diff == 0;
}

namespace {

std::string invalid_payload(std::string_view command, std::string_view why) {
  return "invalid IPC payload for command `" + std::string(command) + "`: " + std::string(why);
}

}  // namespace

Admission admit(std::string_view expected_key, PageCall& call) {
  Admission admission;
  if (!invoke_key_matches(expected_key, call.key)) return admission;  // Drop

  if (auto* bytes = std::get_if<RawBytes>(&call.args)) {
    if (bytes->size() > kMaxArgsBytes) {
      admission.verdict = Admission::Verdict::Reject;
      admission.message =
          invalid_payload(call.command, "the bytes payload is larger than " + std::to_string(kMaxArgsBytes) + " bytes");
      return admission;
    }
    admission.verdict = Admission::Verdict::Deliver;
    admission.payload = std::move(*bytes);
    return admission;
  }

  const std::string& text = std::get<std::string>(call.args);
  if (text.size() > kMaxArgsBytes) {
    admission.verdict = Admission::Verdict::Reject;
    admission.message =
        invalid_payload(call.command, "the JSON payload is larger than " + std::to_string(kMaxArgsBytes) + " bytes");
    return admission;
  }
  std::string error;
  auto value = json::parse_document(text, &error, kMaxArgsDepth);
  if (!value) {
    admission.verdict = Admission::Verdict::Reject;
    admission.message = invalid_payload(call.command, error);
    return admission;
  }
  admission.verdict = Admission::Verdict::Deliver;
  admission.payload = std::move(*value);
  return admission;
}

}  // namespace corvela::framework
