#pragma once
// Which pages may call which commands: the access table built with the manifest, and the gate that every
// invocation passes on the main thread before any handler sees it.

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "manifest/label_pattern.h"

#include "url/url.h"

namespace corvela::url {
class UrlPattern;
}

namespace corvela::manifest {

// The host name of the product's cloud panel, fixed at build time.
inline constexpr std::string_view kCloudHost = CORVELA_CLOUD_HOST;

// The prefix of the framework's own command names; the host's commands never contain a colon.
inline constexpr std::string_view kFrameworkCommandPrefix = "ruzudev:";
// The command with which the bridge fetches a result sent over a channel; it is never checked.
inline constexpr std::string_view kChannelDataFetchCommand = "ruzudev:__channel_data|fetch";
// The host's own local page: scheme and host of the address that serves the embedded launcher.
inline constexpr std::string_view kLocalPageScheme = "ruzudev";
inline constexpr std::string_view kLocalPageHost = "localhost";

// The sender of one invocation.
struct CallerOrigin {
  enum class Kind { Local, Remote };
  Kind kind = Kind::Remote;
  std::string url;                 // Remote: the sender URL
  std::optional<url::Url> parsed;  // Remote: the sender URL as parsed once; none when it does not parse
};

// A compiled remote origin pattern.
struct OriginPattern {
  std::string text;
  std::shared_ptr<const url::UrlPattern> compiled;
};

struct AccessEntry {
  enum class Context { Local, Remote };
  Context context = Context::Local;
  std::optional<OriginPattern> origin;  // Remote only
  std::vector<LabelPattern> windows;
  std::vector<LabelPattern> webviews;
};

// Full command name (exact bytes) to its grants, in table order.
using AllowedCommands = std::map<std::string, std::vector<AccessEntry>, std::less<>>;

struct AccessTable {
  AllowedCommands allowed;
  AllowedCommands denied;                    // empty in this program
  std::vector<AccessEntry> granted_callers;  // the five callers every granted command admits
};

// The framework commands the layer provides, each granted to the same callers as the host's commands.
extern const std::vector<std::string_view> kGrantedFrameworkCommands;

// The remote origins granted besides the local page, for the given cloud host.
std::vector<std::string> granted_origins(std::string_view cloud_host);

// Parses a URL pattern constructor string, widens an absent or empty search and hash to "*" and an absent,
// empty or "/" path to "*", and compiles it.
std::expected<OriginPattern, std::string> compile_origin_pattern(std::string_view text);

// Builds the table for the cloud host; a pattern that does not compile fails the build.
std::expected<std::shared_ptr<const AccessTable>, std::string> build_access_table(std::string_view cloud_host);

bool is_local_page(std::string_view sender_url);
CallerOrigin caller_origin(std::string_view sender_url);

bool matches_entry(const AccessEntry& entry, const CallerOrigin& origin, std::string_view window_label,
                   std::string_view webview_label);

// The matching entries of the command, in table order, or none.
std::optional<std::vector<const AccessEntry*>> resolve_access(const AccessTable& table, std::string_view command,
                                                              std::string_view window_label,
                                                              std::string_view webview_label,
                                                              const CallerOrigin& origin);

// Nothing when the invocation may pass; else "Command {} not allowed by ACL". `is_host_command` tells
// whether the name is one of the host's own commands.
std::optional<std::string> check_command_access(const AccessTable& table, std::string_view command,
                                                const CallerOrigin& origin, std::string_view window_label,
                                                std::string_view webview_label, bool is_host_command);

}  // namespace corvela::manifest
