// Host, IPv4 and IPv6 parsing. Each serialization parses back to the same address or host, and the strict
// dotted-decimal reader accepts nothing the URL Standard's reader would read otherwise.

#include "fuzz_check.h"
#include "url/host.h"
#include "url/ipv4.h"
#include "url/ipv6.h"

using namespace corvela;

// A broken property aborts inside FUZZ_CHECK, so a plain return means that each check the input
// reached has held.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::as_text(data, size);

  if (const auto v4 = url::parse_ipv4(input)) {
    const std::string text = url::serialize_ipv4(*v4);
    // Both sides are optionals, so this fails when the text is refused as well as when it reads as
    // another address.
    FUZZ_CHECK(url::parse_ipv4(text) == v4, "IPv4 %s does not read back", text.c_str());
    FUZZ_CHECK(url::parse_ipv4_strict(text).has_value(), "IPv4 %s is not dotted decimal", text.c_str());
  }
  if (const auto strict = url::parse_ipv4_strict(input)) {
    const std::uint32_t value = std::uint32_t{(*strict)[0]} << 24 | std::uint32_t{(*strict)[1]} << 16 |
                                std::uint32_t{(*strict)[2]} << 8 | (*strict)[3];
    FUZZ_CHECK(url::parse_ipv4(input) == value, "strict and URL readers differ on %s", fuzz::escaped(input).c_str());
    FUZZ_CHECK(url::serialize_ipv4(value) == input, "strict reader took %s", fuzz::escaped(input).c_str());
  }
  if (const auto v6 = url::parse_ipv6(input)) {
    const std::string text = url::serialize_ipv6(*v6);
    FUZZ_CHECK(url::parse_ipv6(text) == v6, "IPv6 %s does not read back", text.c_str());
    // Dereferencing the second parse relies on the check above, which has already aborted if the
    // text did not parse.
    FUZZ_CHECK(url::serialize_ipv6(*url::parse_ipv6(text)) == text, "IPv6 %s is not canonical", text.c_str());
  }
  (void)url::ends_in_a_number(input);

  // The opaque flag changes how a host is read, so the second parse must use the same flag as the
  // first for the comparison to mean anything.
  for (const bool opaque : {false, true}) {
    const auto host = url::parse_host(input, opaque);
    if (!host) continue;
    const auto again = url::parse_host(*host, opaque);
    FUZZ_CHECK(again.has_value(), "host %s (opaque %d) does not parse", fuzz::escaped(*host).c_str(), opaque);
    FUZZ_CHECK(*again == *host, "host %s (opaque %d) reads back as %s", fuzz::escaped(*host).c_str(), opaque,
               fuzz::escaped(*again).c_str());
  }
  return 0;
}
