#pragma once
// The single-instance service: the first start of the program takes the instance lock and opens its
// hidden message window; a second start hands its working directory and arguments to the first and ends
// with status 0 before any window exists. The first start's callback runs on the main thread. The lock is
// released when the service itself goes, once every service has done its exit work.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/service.h"
#include "platform/single_instance.h"

namespace corvela::services {

// The hand-over message's codes: 1543 carries NUL-separated pieces and is what a second start sends;
// 1542 carries pieces separated by '|', ending at the first NUL, and is only accepted.
inline constexpr std::uint32_t kHandOverNulSeparated = 1543;
inline constexpr std::uint32_t kHandOverBarSeparated = 1542;
// How long a second start waits for the first to take its message.
inline constexpr std::uint32_t kHandOverTimeoutMs = 10'000;
// How a second start looks for the first's window: this many times, this far apart.
inline constexpr int kFindWindowTries = 40;
inline constexpr std::uint32_t kFindWindowPauseMs = 25;

struct InstanceNames {
  std::string mutex;         // identifier + "-sim"
  std::string window_class;  // identifier + "-sic"
  std::string window_title;  // identifier + "-siw"
};
InstanceNames instance_names(std::string_view identifier);

struct HandOver {
  std::string working_directory;
  std::vector<std::string> arguments;  // program path first
  bool operator==(const HandOver&) const = default;
};

// The 1543 payload: the working directory, then each argument after one NUL; no NUL at the end.
std::vector<std::uint8_t> encode_hand_over(const HandOver& hand_over);
// A received message; nothing for a code that is not a hand-over. Invalid UTF-8 reads as U+FFFD.
std::optional<HandOver> decode_hand_over(std::uint32_t code, std::span<const std::uint8_t> bytes);

// on_second_instance: the application, the second start's arguments and its working directory.
using SecondInstanceCallback = std::function<void(framework::AppHandle& app, const std::vector<std::string>& arguments,
                                                  const std::string& working_directory)>;

// The service for the program's identifier on the machine's facilities.
framework::Service single_instance_service(SecondInstanceCallback callback);
framework::Service single_instance_service(SecondInstanceCallback callback, std::string identifier,
                                           std::shared_ptr<platform::InstanceSystem> system);

}  // namespace corvela::services
