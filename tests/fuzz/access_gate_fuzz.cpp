// The access gate, asked with any sender, command and labels. Its answers are checked against the rules
// that follow plainly from the table: the local page reaches every host command, the cloud panel and the
// local servers reach the granted ones from window "main", and nobody else reaches anything.

#include <algorithm>
#include <memory>

#include "app/access_gate.h"
#include "bridge/commands.h"
#include "fuzz_check.h"
#include "manifest/access.h"
#include "support/fake_window.h"
#include "url/url.h"

using namespace corvela;

namespace {

const framework::AccessGate& gate() {
  static const framework::AccessGate instance = [] {
    auto table = manifest::build_access_table(manifest::kCloudHost);
    FUZZ_CHECK(table.has_value(), "%s", table.error().c_str());
    return app::make_access_gate(*table);
  }();
  return instance;
}

std::optional<std::string> ask(std::string_view sender, std::string_view command, std::string_view window,
                               std::string_view webview) {
  framework::Invocation invocation;
  invocation.command = std::string(command);
  invocation.sender_url = std::string(sender);
  invocation.window = std::make_shared<test::FakeWindow>(std::string(window));
  invocation.webview_label = std::string(webview);
  return gate()(invocation);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // sender NUL command NUL window NUL webview
  auto fields = fuzz::split_fields(fuzz::as_text(data, size), 4);
  fields.resize(4, std::string_view("main"));
  const auto [sender, command, window, webview] = std::tie(fields[0], fields[1], fields[2], fields[3]);

  const std::optional<std::string> refusal = ask(sender, command, window, webview);
  const bool allowed = !refusal;
  if (refusal) {
    FUZZ_CHECK(*refusal == "Command " + std::string(command) + " not allowed by ACL", "refusal text %s",
               fuzz::escaped(*refusal).c_str());
  }
  // No grant names a web view, so its label never changes the answer.
  FUZZ_CHECK(ask(sender, command, window, "another-webview") == refusal, "the web view label changed the answer");

  const std::optional<url::Url> url = url::parse(sender);
  const bool local = url && url->scheme == "ruzudev" && url->host == "localhost";
  const bool framework_command = command.starts_with(manifest::kFrameworkCommandPrefix);
  const bool granted_framework =
      std::find(manifest::kGrantedFrameworkCommands.begin(), manifest::kGrantedFrameworkCommands.end(), command) !=
      manifest::kGrantedFrameworkCommands.end();
  const bool granted = granted_framework || bridge::is_host_command(command);
  const std::string who =
      fuzz::escaped(sender) + " calling " + fuzz::escaped(command) + " from window " + fuzz::escaped(window);

  if (command == manifest::kChannelDataFetchCommand) {
    FUZZ_CHECK(allowed, "%s: the channel fetch is never checked", who.c_str());
    return 0;
  }
  if (local && !framework_command) {
    FUZZ_CHECK(allowed, "%s: the local page reaches every host command", who.c_str());
    return 0;
  }
  if (!granted || window != "main") {
    FUZZ_CHECK(!allowed, "%s: nothing grants this", who.c_str());
    return 0;
  }
  if (local) {
    FUZZ_CHECK(allowed, "%s: the local page holds every granted command", who.c_str());
    return 0;
  }
  // A remote caller: the cloud panel and its subdomains over https, the local servers over http.
  const std::string cloud(manifest::kCloudHost);
  const bool https = url && url->scheme == "https" && url->host;
  const bool http = url && url->scheme == "http" && url->host;
  const bool cloud_host = https && (*url->host == cloud || url->host->ends_with("." + cloud));
  const bool local_server = http && (*url->host == "localhost" || *url->host == "127.0.0.1");
  if (!cloud_host && !local_server) {
    FUZZ_CHECK(!allowed, "%s: not a granted origin", who.c_str());
  } else if (!url->includes_credentials() && (cloud_host ? *url->host == cloud && !url->port : true)) {
    FUZZ_CHECK(allowed, "%s: a granted origin", who.c_str());
  }
  return 0;
}
