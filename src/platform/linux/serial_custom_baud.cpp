// Only the kernel's own termios2 header here: it clashes with the C library's <termios.h>.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "platform/linux/serial_linux.h"

namespace corvela::platform::linux_serial {

std::expected<void, SerialError> set_custom_baud_rate(int fd, std::uint32_t baud_rate) {
  struct termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return std::unexpected(os_error(errno));
  tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  tio.c_ispeed = baud_rate;
  tio.c_ospeed = baud_rate;
  if (ioctl(fd, TCSETS2, &tio) != 0) return std::unexpected(os_error(errno));
  return {};
}

}  // namespace corvela::platform::linux_serial
