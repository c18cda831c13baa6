/*
 * Compiles a URL pattern into eight component matchers and runs them against URLs or init
 * dictionaries. A constructor string is first parsed into an init; the init is then processed,
 * completed with wildcards and compiled one component at a time, and the first failure ends
 * creation with an error text. Testing and executing bring their input to eight strings, or read
 * them from a parsed Url, and need each component to match under one RegexBudget per call.
 * Executing also collects the groups. The compiled components sit behind a shared pointer to
 * const, so copies of a pattern use the same ones.
 */
#include "url/pattern.h"

#include "text/utf8.h"
#include "url/pattern_component.h"
#include "url/pattern_init.h"

namespace corvela::url {

// Defined here so that the header needs just a forward declaration of pattern::Component.
struct UrlPattern::Components {
  pattern::Component protocol, username, password, hostname, port, pathname, search, hash;
};

namespace {

using pattern::Component;

// Adapts a canonicalizer that works on UTF-8 to the pattern compiler, which hands over and expects
// code points. An error from the canonicalizer is passed on unchanged. The lambda captures the
// function pointer by value, so it may outlive this call.
pattern::EncodingCallback encoding(pattern::Canonical (*canonicalize)(std::string_view)) {
  return [canonicalize](std::u32string_view text) -> std::expected<std::u32string, std::string> {
    auto canonical = canonicalize(text::to_utf8(text));
    if (!canonical) return std::unexpected(canonical.error());
    return text::to_code_points(*canonical);
  };
}

// A plain one-argument function, so that its address can be passed to compile().
pattern::Canonical canonicalize_port_alone(std::string_view value) { return pattern::canonicalize_port(value); }

// Recognizes a bracket at the very start, also behind a group opening or an escape: "[::1]",
// "{[::1]}" and "\[::1]". Text under two characters is not one, which also keeps input[1] in
// range.
bool is_ipv6_hostname_pattern(std::string_view input) {
  if (input.size() < 2) return false;
  return input[0] == '[' || ((input[0] == '{' || input[0] == '\\') && input[1] == '[');
}

// Adds up bytes, not code points, and includes the base URL. Absent members count as nothing.
std::size_t text_size(const UrlPatternInit& init) {
  std::size_t size = 0;
  for (const auto* member : {&init.protocol, &init.username, &init.password, &init.hostname, &init.port, &init.pathname,
                             &init.search, &init.hash, &init.base_url}) {
    if (*member) size += (*member)->size();
  }
  return size;
}

// Compiles one component and puts its name in front of any error, so the caller can tell which of
// the eight was at fault.
std::expected<Component, std::string> compile(const char* name, std::string_view text,
                                              pattern::Canonical (*canonicalize)(std::string_view),
                                              const pattern::PatternOptions& options) {
  auto component = pattern::compile_component(text, encoding(canonicalize), options);
  if (!component) return std::unexpected(std::string("patrón de URL no válido en ") + name + ": " + component.error());
  return component;
}

// Pairs group names with values by position. Should there be fewer values than names, the
// remaining groups get nullopt, so the result has one entry for each name.
UrlPatternComponentResult component_result(const Component& component, std::string input,
                                           std::vector<std::optional<std::string>> values) {
  UrlPatternComponentResult result;
  result.input = std::move(input);
  for (std::size_t i = 0; i < component.group_names.size(); ++i) {
    result.groups.emplace_back(component.group_names[i], i < values.size() ? std::move(values[i]) : std::nullopt);
  }
  return result;
}

// The URL's components as the standard's "match" takes them.
struct MatchInput {
  std::string protocol, username, password, hostname, port, pathname, search, hash;
};

}  // namespace

// Only splits the string; the size limit, the defaults and the compilation are left to the
// overload that takes an init.
std::expected<UrlPattern, std::string> UrlPattern::create(std::string_view input,
                                                          std::optional<std::string_view> base_url,
                                                          UrlPatternOptions options) {
  auto init = parse_constructor_string(input, base_url);
  if (!init) return std::unexpected(init.error());
  return create(*init, options);
}

std::expected<UrlPattern, std::string> UrlPattern::create(const UrlPatternInit& init, UrlPatternOptions options) {
  // Comes before the processing, so that oversized text is turned away before any work is spent on
  // it.
  if (text_size(init) > pattern::kMaxPatternText) return std::unexpected("patrón de URL no válido: es demasiado largo");
  auto processed = pattern::process_init(init, pattern::InitType::Pattern, UrlPatternInit{});
  if (!processed) return std::unexpected("patrón de URL no válido: " + processed.error());
  UrlPatternInit& p = *processed;
  // Members still unset match anything. This has to come before the code below, which dereferences
  // them without a check.
  for (auto* member : {&p.protocol, &p.username, &p.password, &p.hostname, &p.port, &p.pathname, &p.search, &p.hash}) {
    if (!*member) *member = "*";
  }
  if (is_special_scheme(*p.protocol)) {
    const auto port = default_port(*p.protocol);
    if (port && *p.port == std::to_string(*port)) p.port = std::string();
  }

  auto components = std::make_shared<Components>();
  const auto defaults = pattern::default_options();
  auto protocol = compile("protocol", *p.protocol, pattern::canonicalize_protocol, defaults);
  if (!protocol) return std::unexpected(protocol.error());
  components->protocol = std::move(*protocol);
  auto username = compile("username", *p.username, pattern::canonicalize_username, defaults);
  if (!username) return std::unexpected(username.error());
  components->username = std::move(*username);
  auto password = compile("password", *p.password, pattern::canonicalize_password, defaults);
  if (!password) return std::unexpected(password.error());
  components->password = std::move(*password);
  // A bracketed address needs its own canonicalizer, chosen from the pattern text before it is
  // compiled.
  auto hostname = compile(
      "hostname", *p.hostname,
      is_ipv6_hostname_pattern(*p.hostname) ? pattern::canonicalize_ipv6_hostname : pattern::canonicalize_hostname,
      pattern::hostname_options());
  if (!hostname) return std::unexpected(hostname.error());
  components->hostname = std::move(*hostname);
  auto port = compile("port", *p.port, canonicalize_port_alone, defaults);
  if (!port) return std::unexpected(port.error());
  components->port = std::move(*port);

  // Ignore case applies to the pathname, the search and the hash only.
  pattern::PatternOptions compile_options = defaults;
  compile_options.ignore_case = options.ignore_case;
  std::expected<Component, std::string> pathname;
  // The choice reads the compiled protocol, so the protocol must be compiled before the pathname.
  if (pattern::matches_special_scheme(components->protocol)) {
    pattern::PatternOptions path_options = pattern::pathname_options();
    // These options do not start from compile_options, so the flag has to be set on them too.
    path_options.ignore_case = options.ignore_case;
    pathname = compile("pathname", *p.pathname, pattern::canonicalize_pathname, path_options);
  } else {
    pathname = compile("pathname", *p.pathname, pattern::canonicalize_opaque_pathname, compile_options);
  }
  if (!pathname) return std::unexpected(pathname.error());
  components->pathname = std::move(*pathname);
  auto search = compile("search", *p.search, pattern::canonicalize_search, compile_options);
  if (!search) return std::unexpected(search.error());
  components->search = std::move(*search);
  auto hash = compile("hash", *p.hash, pattern::canonicalize_hash, compile_options);
  if (!hash) return std::unexpected(hash.error());
  components->hash = std::move(*hash);
  return UrlPattern(std::move(components));
}

// The getters return references into the shared components, which stay valid as long as some copy
// of this pattern exists.
const std::string& UrlPattern::protocol() const { return components_->protocol.pattern_string; }
const std::string& UrlPattern::username() const { return components_->username.pattern_string; }
const std::string& UrlPattern::password() const { return components_->password.pattern_string; }
const std::string& UrlPattern::hostname() const { return components_->hostname.pattern_string; }
const std::string& UrlPattern::port() const { return components_->port.pattern_string; }
const std::string& UrlPattern::pathname() const { return components_->pathname.pattern_string; }
const std::string& UrlPattern::search() const { return components_->search.pattern_string; }
const std::string& UrlPattern::hash() const { return components_->hash.pattern_string; }

bool UrlPattern::has_regexp_groups() const {
  const Components& c = *components_;
  for (const Component* component :
       {&c.protocol, &c.username, &c.password, &c.hostname, &c.port, &c.pathname, &c.search, &c.hash}) {
    if (component->has_regexp_groups) return true;
  }
  return false;
}

namespace {

// A base that does not parse fails the whole input, even where the URL is absolute and would not
// need it. The pointer to the local base is used just for the duration of the call.
std::optional<Url> parse_input(std::string_view url, std::optional<std::string_view> base_url) {
  std::optional<Url> base;
  if (base_url) {
    base = parse(*base_url);
    if (!base) return std::nullopt;
  }
  return parse(url, base ? &*base : nullptr);
}

// The values follow the declaration order of MatchInput; as the fields are all strings, a swapped
// pair would still compile. A missing host, query or fragment becomes empty text, so a pattern
// cannot tell "no query" from an empty one.
MatchInput url_components(const Url& url) {
  return MatchInput{url.scheme,
                    url.username,
                    url.password,
                    url.host.value_or(std::string()),
                    url.port_string(),
                    serialize_path(url),
                    url.query.value_or(std::string()),
                    url.fragment.value_or(std::string())};
}

std::optional<MatchInput> init_components(const UrlPatternInit& input) {
  // Empty strings as defaults for the eight components, which are dereferenced below without a
  // check. In create() the defaults are left unset instead, so that gaps there can become "*".
  const UrlPatternInit empty{"", "", "", "", "", "", "", "", std::nullopt};
  auto processed = pattern::process_init(input, pattern::InitType::Url, empty);
  if (!processed) return std::nullopt;
  return MatchInput{*processed->protocol, *processed->username, *processed->password, *processed->hostname,
                    *processed->port,     *processed->pathname, *processed->search,   *processed->hash};
}

// Matches the components in turn and gives up at the first that fails. No result is built until
// the last one has matched, so done() runs for full matches only. The budget is shared, so effort
// spent on one component is not available to the next.
template <typename Done>
std::optional<UrlPatternResult> match_all(const UrlPattern::Components& c, MatchInput in, Done&& done) {
  pattern::RegexBudget budget;
  auto protocol = c.protocol.match(in.protocol, budget);
  if (!protocol) return std::nullopt;
  auto username = c.username.match(in.username, budget);
  if (!username) return std::nullopt;
  auto password = c.password.match(in.password, budget);
  if (!password) return std::nullopt;
  auto hostname = c.hostname.match(in.hostname, budget);
  if (!hostname) return std::nullopt;
  auto port = c.port.match(in.port, budget);
  if (!port) return std::nullopt;
  auto pathname = c.pathname.match(in.pathname, budget);
  if (!pathname) return std::nullopt;
  auto search = c.search.match(in.search, budget);
  if (!search) return std::nullopt;
  auto hash = c.hash.match(in.hash, budget);
  if (!hash) return std::nullopt;
  UrlPatternResult result;
  done(result);
  // The input is taken by value, so its strings can be moved into the result; this must stay after
  // the matching, which reads them.
  result.protocol = component_result(c.protocol, std::move(in.protocol), std::move(*protocol));
  result.username = component_result(c.username, std::move(in.username), std::move(*username));
  result.password = component_result(c.password, std::move(in.password), std::move(*password));
  result.hostname = component_result(c.hostname, std::move(in.hostname), std::move(*hostname));
  result.port = component_result(c.port, std::move(in.port), std::move(*port));
  result.pathname = component_result(c.pathname, std::move(in.pathname), std::move(*pathname));
  result.search = component_result(c.search, std::move(in.search), std::move(*search));
  result.hash = component_result(c.hash, std::move(in.hash), std::move(*hash));
  return result;
}

// The counterpart of match_all() without groups: the && chain stops at the first component that
// does not match.
bool test_all(const UrlPattern::Components& c, const MatchInput& in) {
  pattern::RegexBudget budget;
  return c.protocol.matches(in.protocol, budget) && c.username.matches(in.username, budget) &&
         c.password.matches(in.password, budget) && c.hostname.matches(in.hostname, budget) &&
         c.port.matches(in.port, budget) && c.pathname.matches(in.pathname, budget) &&
         c.search.matches(in.search, budget) && c.hash.matches(in.hash, budget);
}

// Cheapest first, and nothing copied: the components are read where the URL keeps them.
bool test_url(const UrlPattern::Components& c, const Url& url) {
  // A named string of the same type as the URL's members keeps the conditionals below lvalues, so
  // no temporary string is made. Being static, it is built once.
  static const std::string kEmpty;
  pattern::RegexBudget budget;
  if (!c.protocol.matches(url.scheme, budget) || !c.hostname.matches(url.host ? *url.host : kEmpty, budget))
    return false;
  if (!c.username.matches(url.username, budget) || !c.password.matches(url.password, budget)) return false;
  // The port is stored as a number, so its text is made here; the temporary lives until the
  // matching call has returned.
  if (!c.port.matches(url.port ? std::to_string(*url.port) : kEmpty, budget)) return false;
  if (!c.search.matches(url.query ? *url.query : kEmpty, budget) ||
      !c.hash.matches(url.fragment ? *url.fragment : kEmpty, budget)) {
    return false;
  }
  // The pathname comes last because a path that is not opaque has to be serialized into a new
  // string first. An opaque one is read in place.
  if (url.has_opaque_path) return c.pathname.matches(url.opaque_path, budget);
  return c.pathname.matches(serialize_path(url), budget);
}

}  // namespace

bool UrlPattern::test(std::string_view url, std::optional<std::string_view> base_url) const {
  const auto parsed = parse_input(url, base_url);
  return parsed && test_url(*components_, *parsed);
}

bool UrlPattern::test(const Url& url) const { return test_url(*components_, url); }

bool UrlPattern::test(const UrlPatternInit& input) const {
  const auto in = init_components(input);
  return in && test_all(*components_, *in);
}

std::optional<UrlPatternResult> UrlPattern::exec(std::string_view url, std::optional<std::string_view> base_url) const {
  const auto parsed = parse_input(url, base_url);
  if (!parsed) return std::nullopt;
  return match_all(*components_, url_components(*parsed), [&](UrlPatternResult& result) {
    // Recorded as owned strings, since the result may outlive the views: the URL first, then the
    // base if there was one. The lambda may capture by reference because match_all() calls it
    // before returning.
    result.inputs.emplace_back(std::string(url));
    if (base_url) result.inputs.emplace_back(std::string(*base_url));
  });
}

std::optional<UrlPatternResult> UrlPattern::exec(const UrlPatternInit& input) const {
  auto in = init_components(input);
  if (!in) return std::nullopt;
  // The dictionary is recorded as the caller gave it, not in its processed form.
  return match_all(*components_, std::move(*in), [&](UrlPatternResult& result) { result.inputs.emplace_back(input); });
}

}  // namespace corvela::url
