#include "shell/autostart_commands.h"

#include <memory>

#include "services/autostart.h"
#include "shell/autostart_check_item.h"

namespace corvela::shell {

namespace {

// Start-up puts the service into managed state before any command can run; without it the commands
// answer with their own message rather than crash.
constexpr const char* kNoService = "el servicio de inicio automático no está disponible";

std::shared_ptr<services::Autostart> service_of(framework::AppHandle& app) {
  auto service = app.state().get<services::Autostart>();
  if (service && service->is_enabled && service->enable && service->disable) return service;
  return nullptr;
}

}  // namespace

std::expected<bool, std::string> get_autostart_enabled(framework::AppHandle& app) {
  constexpr const char* kFailed = "No se pudo consultar el inicio automático: ";
  const auto service = service_of(app);
  if (!service) return std::unexpected(std::string(kFailed) + kNoService);
  auto enabled = service->is_enabled();
  if (!enabled) return std::unexpected(kFailed + enabled.error());
  return *enabled;
}

std::expected<bool, std::string> set_autostart_enabled(framework::AppHandle& app, bool enabled) {
  const char* const failed =
      enabled ? "No se pudo activar el inicio automático: " : "No se pudo desactivar el inicio automático: ";
  const auto service = service_of(app);
  if (!service) return std::unexpected(std::string(failed) + kNoService);
  if (auto changed = enabled ? service->enable() : service->disable(); !changed) {
    return std::unexpected(failed + changed.error());
  }
  // The state that counts is the one the service reports now, which a switched-off entry can make differ
  // from the one asked for.
  auto verified = service->is_enabled();
  if (!verified) return std::unexpected("No se pudo verificar el inicio automático: " + verified.error());
  if (const auto item = app.state().get<AutostartCheckItem>(); item && item->set_checked) {
    (void)item->set_checked(*verified);
  }
  return *verified;
}

}  // namespace corvela::shell
