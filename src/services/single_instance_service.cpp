#include "services/single_instance_service.h"

#include <chrono>
#include <thread>

#include "manifest/manifest.h"
#include "text/utf8.h"

namespace corvela::services {

namespace {

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  for (;;) {
    const std::size_t at = text.find(separator);
    pieces.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

// The second start: find the first's window, hand over, and end the start with status 0 either way.
void hand_over(platform::InstanceSystem& system, const InstanceNames& names, framework::AppHandle& app) {
  bool found = false;
  for (int attempt = 0; attempt < kFindWindowTries && !found; ++attempt) {
    found = system.find_window(names.window_class, names.window_title);
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(kFindWindowPauseMs));
  }
  if (found) {
    system.allow_target_foreground();
    HandOver message{text::utf8_lossy(system.current_directory()), {}};
    for (const std::string& arg : system.command_line_arguments()) message.arguments.push_back(text::utf8_lossy(arg));
    // Whether it arrived or not, this start is over; the first is not told of a failure.
    (void)system.send_copy_data(kHandOverNulSeparated, encode_hand_over(message), kHandOverTimeoutMs);
  }
  system.release();
  app.request_exit(0);
}

// Releases the instance lock when the service goes, which is after every service's exit work: the window
// state is on disk before another start can take the lock and read it.
class InstanceLock {
 public:
  explicit InstanceLock(std::shared_ptr<platform::InstanceSystem> system) : system_(std::move(system)) {}
  ~InstanceLock() { system_->release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  platform::InstanceSystem& system() { return *system_; }

 private:
  std::shared_ptr<platform::InstanceSystem> system_;
};

}  // namespace

InstanceNames instance_names(std::string_view identifier) {
  const std::string id(identifier);
  return InstanceNames{id + "-sim", id + "-sic", id + "-siw"};
}

std::vector<std::uint8_t> encode_hand_over(const HandOver& hand_over) {
  std::vector<std::uint8_t> bytes(hand_over.working_directory.begin(), hand_over.working_directory.end());
  for (const std::string& arg : hand_over.arguments) {
    bytes.push_back(0);
    bytes.insert(bytes.end(), arg.begin(), arg.end());
  }
  return bytes;
}

std::optional<HandOver> decode_hand_over(std::uint32_t code, std::span<const std::uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  char separator = '\0';
  if (code == kHandOverBarSeparated) {
    text = text.substr(0, text.find('\0'));
    separator = '|';
  } else if (code != kHandOverNulSeparated) {
    return std::nullopt;
  }
  std::vector<std::string> pieces = split(text::utf8_lossy(text), separator);
  HandOver message;
  message.working_directory = std::move(pieces.front());
  message.arguments.assign(std::make_move_iterator(pieces.begin() + 1), std::make_move_iterator(pieces.end()));
  return message;
}

framework::Service single_instance_service(SecondInstanceCallback callback) {
  return single_instance_service(std::move(callback), std::string(manifest::kIdentifier),
                                 std::shared_ptr<platform::InstanceSystem>(platform::make_instance_system()));
}

framework::Service single_instance_service(SecondInstanceCallback callback, std::string identifier,
                                           std::shared_ptr<platform::InstanceSystem> system) {
  const InstanceNames names = instance_names(identifier);
  auto lock = std::make_shared<InstanceLock>(std::move(system));
  framework::Service service;
  service.name = "single-instance";
  service.setup = [lock, names, callback = std::move(callback)](framework::AppHandle& app) -> framework::Status {
    platform::InstanceSystem& system = lock->system();
    if (system.create_mutex(names.mutex)) {
      hand_over(system, names, app);
      return {};
    }
    framework::AppHandle* handle = &app;
    auto on_copy_data = [handle, callback](std::uint32_t code, std::vector<std::uint8_t> bytes) -> std::intptr_t {
      if (std::optional<HandOver> message = decode_hand_over(code, bytes)) {
        if (callback) callback(*handle, message->arguments, message->working_directory);
      }
      return 1;
    };
    auto post = [handle](std::function<void()> task) { handle->post_to_main(std::move(task)); };
    // Without its window the program still runs; later starts then find no one and simply end.
    (void)system.create_message_window(names.window_class, names.window_title, std::move(on_copy_data),
                                       std::move(post));
    return {};
  };
  return service;
}

}  // namespace corvela::services
