/*
 * Decides whether a page may call a command, in two phases. Once, build_access_table turns the
 * local page and the granted origins into caller entries and files a copy of them under each
 * framework command. Then, for an invocation, caller_origin parses the sender URL into a
 * CallerOrigin, and check_command_access settles the simple cases itself and leaves the rest to
 * resolve_access, which refuses a command that has no entry in the table.
 */
#include "manifest/access.h"

#include "url/pattern.h"
#include "url/url.h"

namespace corvela::manifest {

namespace {

// Used both as a label pattern in the table and as an exact string in check_command_access, so it
// must hold no wildcard: "main*" would admit "main2" in the first and refuse it in the second.
constexpr std::string_view kMainWindow = "main";

bool origin_matches(const AccessEntry& entry, const CallerOrigin& origin) {
  if (entry.context == AccessEntry::Context::Local) return origin.kind == CallerOrigin::Kind::Local;
  if (origin.kind != CallerOrigin::Kind::Remote || !entry.origin || !entry.origin->compiled) return false;
  // A sender URL that does not parse cannot be tested, so it matches nothing.
  return origin.parsed && entry.origin->compiled->test(*origin.parsed);
}

bool any_label_matches(const std::vector<LabelPattern>& patterns, std::string_view label) {
  for (const auto& p : patterns) {
    if (matches_label(p, label)) return true;
  }
  return false;
}

std::string not_allowed(std::string_view command) { return "Command " + std::string(command) + " not allowed by ACL"; }

}  // namespace

const std::vector<std::string_view> kGrantedFrameworkCommands = {
    "ruzudev:app|name",
    "ruzudev:app|version",
    "ruzudev:app|identifier",
    "ruzudev:app|framework_version",
    // The start-with-session and window-state services' page commands.
    "ruzudev:autostart|enable",
    "ruzudev:autostart|disable",
    "ruzudev:autostart|is_enabled",
    "ruzudev:window-state|filename",
    "ruzudev:window-state|restore_state",
    "ruzudev:window-state|save_window_state",
};

// The "*." form needs a dot before the host, so the bare host has its own pattern. The two
// loopback origins admit http on any port.
std::vector<std::string> granted_origins(std::string_view cloud_host) {
  const std::string host(cloud_host);
  return {"https://" + host + "/*", "https://*." + host + "/*", "http://localhost:*", "http://127.0.0.1:*"};
}

std::expected<OriginPattern, std::string> compile_origin_pattern(std::string_view text) {
  auto init = url::parse_constructor_string(text);
  if (!init) return std::unexpected("invalid origin pattern '" + std::string(text) + "': " + init.error());
  if (!init->search || init->search->empty()) init->search.emplace("*");
  if (!init->hash || init->hash->empty()) init->hash.emplace("*");
  if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname.emplace("*");
  auto compiled = url::UrlPattern::create(*init, {});
  if (!compiled) return std::unexpected("invalid origin pattern '" + std::string(text) + "': " + compiled.error());
  return OriginPattern{std::string(text), std::make_shared<const url::UrlPattern>(std::move(*compiled))};
}

std::expected<std::shared_ptr<const AccessTable>, std::string> build_access_table(std::string_view cloud_host) {
  LabelPattern main_window;
  if (!compile_label_pattern(kMainWindow, main_window)) return std::unexpected("invalid window label pattern");

  auto table = std::make_shared<AccessTable>();
  table->granted_callers.push_back({AccessEntry::Context::Local, std::nullopt, {main_window}, {}});
  for (const std::string& text : granted_origins(cloud_host)) {
    auto pattern = compile_origin_pattern(text);
    if (!pattern) return std::unexpected(pattern.error());
    table->granted_callers.push_back({AccessEntry::Context::Remote, std::move(*pattern), {main_window}, {}});
  }
  // Each command gets its own copy of the five entries (one local, four remote), so
  // granted_callers must be complete before this loop. The copies share the compiled patterns
  // through their shared_ptr.
  for (std::string_view command : kGrantedFrameworkCommands) {
    table->allowed.emplace(std::string(command), table->granted_callers);
  }
  return std::shared_ptr<const AccessTable>(std::move(table));
}

namespace {

// Scheme and host must both be equal; port, path and query play no part. A URL that does not parse
// is not local.
bool is_local_url(const std::optional<url::Url>& parsed) {
  return parsed && parsed->scheme == kLocalPageScheme && parsed->host && *parsed->host == kLocalPageHost;
}

}  // namespace

bool is_local_page(std::string_view sender_url) { return is_local_url(url::parse(sender_url)); }

CallerOrigin caller_origin(std::string_view sender_url) {
  std::optional<url::Url> parsed = url::parse(sender_url);
  if (is_local_url(parsed)) return {CallerOrigin::Kind::Local, std::string(sender_url), std::nullopt};
  return {CallerOrigin::Kind::Remote, std::string(sender_url), std::move(parsed)};
}

bool matches_entry(const AccessEntry& entry, const CallerOrigin& origin, std::string_view window_label,
                   std::string_view webview_label) {
  if (!origin_matches(entry, origin)) return false;
  // Either list is enough, and an empty list matches nothing. The entries built above leave
  // webviews empty, so for them the window label alone decides.
  return any_label_matches(entry.webviews, webview_label) || any_label_matches(entry.windows, window_label);
}

std::optional<std::vector<const AccessEntry*>> resolve_access(const AccessTable& table, std::string_view command,
                                                              std::string_view window_label,
                                                              std::string_view webview_label,
                                                              const CallerOrigin& origin) {
  // Denials come first and look at the origin only: one matching entry refuses the command in
  // every window, whatever the allowed table grants.
  if (auto denied = table.denied.find(command); denied != table.denied.end()) {
    for (const auto& entry : denied->second) {
      if (origin_matches(entry, origin)) return std::nullopt;
    }
  }
  auto allowed = table.allowed.find(command);
  if (allowed == table.allowed.end()) return std::nullopt;
  // The pointers lead into the table's own vectors, so the result must not outlive the table or a
  // change to it.
  std::vector<const AccessEntry*> kept;
  for (const auto& entry : allowed->second) {
    if (matches_entry(entry, origin, window_label, webview_label)) kept.push_back(&entry);
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

std::optional<std::string> check_command_access(const AccessTable& table, std::string_view command,
                                                const CallerOrigin& origin, std::string_view window_label,
                                                std::string_view webview_label, bool is_host_command) {
  if (command == kChannelDataFetchCommand) return std::nullopt;
  const bool framework_command = command.starts_with(kFrameworkCommandPrefix);
  // The local page passes here for any name without the framework prefix, whatever is_host_command
  // says; its framework commands still need a grant in the table.
  if (origin.kind == CallerOrigin::Kind::Local && !framework_command) return std::nullopt;
  // The table holds framework commands only, so a remote call of a host command must be admitted
  // here. From another window or an unlisted origin it falls through to resolve_access, finds no
  // entry and is refused.
  if (is_host_command && origin.kind == CallerOrigin::Kind::Remote && window_label == kMainWindow) {
    // The host's commands admit the same remote callers as the granted framework commands.
    for (const auto& entry : table.granted_callers) {
      if (entry.context == AccessEntry::Context::Remote && origin_matches(entry, origin)) return std::nullopt;
    }
  }
  if (resolve_access(table, command, window_label, webview_label, origin)) return std::nullopt;
  return not_allowed(command);
}

}  // namespace corvela::manifest
