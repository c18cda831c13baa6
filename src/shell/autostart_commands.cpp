#include "shell/autostart_commands.h"

#include <memory>

#include "services/autostart.h"
#include "shell/autostart_check_item.h"
#include "shell/messages.h"

namespace corvela::shell {

namespace {

std::shared_ptr<services::Autostart> service_of(framework::AppHandle& app) {
  auto service = app.state().get<services::Autostart>();
  if (service && service->is_enabled && service->enable && service->disable) return service;
  return nullptr;
}

}  // namespace

std::expected<bool, std::string> get_autostart_enabled(framework::AppHandle& app) {
  // Without the service the commands answer with their own message rather than crash.
  const auto service = service_of(app);
  if (!service)
    return std::unexpected(std::string(messages::kAutostartQueryFailed) + std::string(messages::kNoAutostartService));
  auto enabled = service->is_enabled();
  if (!enabled) return std::unexpected(std::string(messages::kAutostartQueryFailed) + enabled.error());
  return *enabled;
}

std::expected<bool, std::string> set_autostart_enabled(framework::AppHandle& app, bool enabled) {
  const std::string failed(enabled ? messages::kAutostartEnableFailed : messages::kAutostartDisableFailed);
  const auto service = service_of(app);
  if (!service) return std::unexpected(failed + std::string(messages::kNoAutostartService));
  if (auto changed = enabled ? service->enable() : service->disable(); !changed) {
    return std::unexpected(failed + changed.error());
  }
  // The state that counts is the one the service reports now, which a switched-off entry can make differ
  // from the one asked for.
  auto verified = service->is_enabled();
  if (!verified) return std::unexpected(std::string(messages::kAutostartVerifyFailed) + verified.error());
  if (const auto item = app.state().get<AutostartCheckItem>(); item && item->set_checked) {
    (void)item->set_checked(*verified);
  }
  return *verified;
}

}  // namespace corvela::shell
