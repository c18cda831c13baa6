// The URL parser: any input, with or without a base. A serialized URL parses back to itself (the href is
// idempotent), its record is the same, and the getters and the origin never fail.

#include "fuzz_check.h"
#include "url/url.h"

using namespace corvela;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // input NUL base: with a base when there is one and it parses.
  const auto fields = fuzz::split_fields(fuzz::as_text(data, size), 2);
  std::optional<url::Url> base;
  if (fields.size() == 2) base = url::parse(fields[1]);
  const std::optional<url::Url> parsed = url::parse(fields[0], base ? &*base : nullptr);
  if (!parsed) return 0;

  const std::string href = parsed->href();
  const std::optional<url::Url> again = url::parse(href);
  FUZZ_CHECK(again.has_value(), "href %s does not parse", fuzz::escaped(href).c_str());
  FUZZ_CHECK(again->href() == href, "href %s reads back as %s", fuzz::escaped(href).c_str(),
             fuzz::escaped(again->href()).c_str());
  FUZZ_CHECK(*again == *parsed, "href %s reads back as another record", fuzz::escaped(href).c_str());

  // The getters put the href together again.
  std::string joined = parsed->protocol();
  if (parsed->host) {
    joined += "//";
    if (parsed->includes_credentials()) {
      joined += parsed->username;
      if (!parsed->password.empty()) joined += ":" + parsed->password;
      joined += "@";
    }
    joined += parsed->host_getter();
  } else if (!parsed->has_opaque_path && parsed->path.size() > 1 && parsed->path.front().empty()) {
    joined += "/.";
  }
  // search() and hash() drop an empty query or fragment, which the href keeps.
  joined += parsed->pathname();
  if (parsed->query) joined += "?" + *parsed->query;
  if (parsed->fragment) joined += "#" + *parsed->fragment;
  FUZZ_CHECK(joined == href, "getters give %s, href is %s", fuzz::escaped(joined).c_str(), fuzz::escaped(href).c_str());
  (void)parsed->origin();
  return 0;
}
