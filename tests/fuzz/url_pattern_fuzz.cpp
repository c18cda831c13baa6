// URL Pattern: a constructor string (with a base when one is given) tested against a URL. exec() and
// test() agree, testing a parsed URL gives what testing its text gives, and a compiled pattern built again
// from its own component strings, where they compile, has the same components.

#include "fuzz_check.h"
#include "url/pattern.h"
#include "url/url.h"

using namespace corvela;

namespace {

std::string describe(const url::UrlPatternInit& init) {
  std::string out;
  for (const auto* part : {&init.protocol, &init.username, &init.password, &init.hostname, &init.port, &init.pathname,
                           &init.search, &init.hash}) {
    out += " [" + fuzz::escaped(part->value_or("<none>")) + "]";
  }
  return out;
}

url::UrlPatternInit components(const url::UrlPattern& pattern) {
  return {.protocol = pattern.protocol(),
          .username = pattern.username(),
          .password = pattern.password(),
          .hostname = pattern.hostname(),
          .port = pattern.port(),
          .pathname = pattern.pathname(),
          .search = pattern.search(),
          .hash = pattern.hash()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // pattern NUL url NUL base; the first byte's low bit asks for ignoreCase.
  if (size == 0) return 0;
  const url::UrlPatternOptions options{.ignore_case = (data[0] & 1) != 0};
  const auto fields = fuzz::split_fields(fuzz::as_text(data + 1, size - 1), 3);
  const std::string_view input = fields.size() > 1 ? fields[1] : std::string_view("https://example.com/");
  const std::optional<std::string_view> base =
      fields.size() > 2 ? std::optional<std::string_view>(fields[2]) : std::nullopt;

  const auto pattern = url::UrlPattern::create(fields[0], base, options);
  if (!pattern) {
    FUZZ_CHECK(!pattern.error().empty(), "refusal without a reason");
    return 0;
  }
  const std::string name = fuzz::escaped(fields[0]);

  const bool matched = pattern->test(input);
  FUZZ_CHECK(pattern->exec(input).has_value() == matched, "pattern %s: exec and test differ on %s", name.c_str(),
             fuzz::escaped(input).c_str());
  if (const std::optional<url::Url> parsed = url::parse(input)) {
    FUZZ_CHECK(pattern->test(*parsed) == matched, "pattern %s: the parsed form of %s tests otherwise", name.c_str(),
               fuzz::escaped(input).c_str());
  }

  // An init dictionary drops a protocol's trailing ":", a search's leading "?" and a hash's leading "#",
  // which a component string may hold as text of its own.
  url::UrlPatternInit own = components(*pattern);
  if (own.protocol->ends_with(':') || own.search->starts_with('?') || own.hash->starts_with('#')) return 0;
  // Some component strings do not compile again, as the standard has it: a hostname "\[" is read as an
  // IPv6 address, the "[" it becomes is not.
  const auto rebuilt = url::UrlPattern::create(own, options);
  if (!rebuilt) return 0;
  const url::UrlPatternInit again = components(*rebuilt);
  // A port that only canonicalizing turned into the scheme's default ("80 " for http) stays; given as it
  // now stands, the default port is dropped.
  if (const auto port = url::default_port(*own.protocol); port && *own.port == std::to_string(*port)) {
    own.port = "";
  }
  FUZZ_CHECK(again == own, "pattern %s: its components%s compile to%s", name.c_str(), describe(own).c_str(),
             describe(again).c_str());
  return 0;
}
