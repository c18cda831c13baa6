#pragma once
// What the Linux serial files share: the error texts and the pieces of the port that need headers of
// their own.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "platform/serial.h"

namespace corvela::platform::linux_serial {

// "<the system's message> (os error <n>)", always in English: the texts go to the page as they are.
std::string os_error_text(int error_number);
SerialError os_error(int error_number);

// Sets a rate that has no Bnnn constant (the kernel's BOTHER); kept apart because the kernel's termios2
// header cannot be included beside <termios.h>.
std::expected<void, SerialError> set_custom_baud_rate(int fd, std::uint32_t baud_rate);

// The ports found under the sysfs and device roots that the environment names.
std::expected<std::vector<SerialPortInfo>, SerialError> list_ports_from_sysfs();

}  // namespace corvela::platform::linux_serial
