// The URL parser started in a state of its choosing on a parsed URL. Any state on any URL ends without a
// fault; and where the URL API setters start it (https://url.spec.whatwg.org/#urlutils-members, each with
// the setter's own checks around the call), the URL it changes still serializes to an href that parses
// back to itself.

#include <array>

#include "fuzz_check.h"
#include "url/url.h"

using namespace corvela;

namespace {

constexpr std::array kStates{
    url::State::SchemeStart,
    url::State::Scheme,
    url::State::NoScheme,
    url::State::SpecialRelativeOrAuthority,
    url::State::PathOrAuthority,
    url::State::Relative,
    url::State::RelativeSlash,
    url::State::SpecialAuthoritySlashes,
    url::State::SpecialAuthorityIgnoreSlashes,
    url::State::Authority,
    url::State::Host,
    url::State::Hostname,
    url::State::Port,
    url::State::File,
    url::State::FileSlash,
    url::State::FileHost,
    url::State::PathStart,
    url::State::Path,
    url::State::OpaquePath,
    url::State::Query,
    url::State::Fragment,
};

// The setters of the URL API that run the parser with a state override; false when the setter returns
// without running it.
bool set(url::Url& u, url::State state, std::string_view value) {
  switch (state) {
    case url::State::SchemeStart:
      url::parse_with_override(std::string(value) + ":", u, state);
      return true;
    case url::State::Host:
    case url::State::Hostname:
      if (u.has_opaque_path) return false;
      url::parse_with_override(value, u, state);
      return true;
    case url::State::Port:
      if (u.cannot_have_username_password_port()) return false;
      if (value.empty()) {
        u.port.reset();
        return true;
      }
      url::parse_with_override(value, u, state);
      return true;
    case url::State::PathStart:
      if (u.has_opaque_path) return false;
      u.path.clear();
      url::parse_with_override(value, u, state);
      return true;
    case url::State::Query:
      if (value.empty()) {
        u.query.reset();
        return true;
      }
      if (value.front() == '?') value.remove_prefix(1);
      u.query = "";
      url::parse_with_override(value, u, state);
      return true;
    case url::State::Fragment:
      if (value.empty()) {
        u.fragment.reset();
        return true;
      }
      if (value.front() == '#') value.remove_prefix(1);
      u.fragment = "";
      url::parse_with_override(value, u, state);
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the state; then the URL, NUL, and the value.
  if (size == 0) return 0;
  const url::State state = kStates[data[0] % kStates.size()];
  const auto fields = fuzz::split_fields(fuzz::as_text(data + 1, size - 1), 2);
  const std::optional<url::Url> parsed = url::parse(fields[0]);
  if (!parsed) return 0;
  const std::string_view value = fields.size() > 1 ? fields[1] : std::string_view();

  url::Url raw = *parsed;
  (void)url::parse_with_override(value, raw, state);
  (void)raw.href();

  url::Url changed = *parsed;
  if (!set(changed, state, value)) return 0;
  const std::string before = parsed->href();
  const std::string href = changed.href();
  const std::optional<url::Url> again = url::parse(href);
  FUZZ_CHECK(again.has_value(), "state %d with %s on %s gives %s, which does not parse", static_cast<int>(state),
             fuzz::escaped(value).c_str(), fuzz::escaped(before).c_str(), fuzz::escaped(href).c_str());
  FUZZ_CHECK(again->href() == href, "state %d with %s on %s gives %s, which reads back as %s", static_cast<int>(state),
             fuzz::escaped(value).c_str(), fuzz::escaped(before).c_str(), fuzz::escaped(href).c_str(),
             fuzz::escaped(again->href()).c_str());
  return 0;
}
