// Serial ports on Linux: termios for the line settings, ppoll() for the time-outs.

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "platform/linux/serial_linux.h"

namespace corvela::platform {

namespace linux_serial {

std::string os_error_text(int error_number) {
  // The C locale's texts, whatever locale the program runs in (the web view sets one from the session).
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  const char* message = c_locale ? strerror_l(error_number, c_locale) : strerror(error_number);
  return std::string(message) + " (os error " + std::to_string(error_number) + ")";
}

SerialError os_error(int error_number) { return {SerialErrorKind::System, os_error_text(error_number)}; }

}  // namespace linux_serial

namespace {

using linux_serial::os_error;
using Clock = std::chrono::steady_clock;

SerialError timed_out() { return {SerialErrorKind::TimedOut, "Operation timed out"}; }

// The rates termios names; any other rate goes through the kernel's BOTHER.
struct StandardRate {
  std::uint32_t rate;
  speed_t code;
};
constexpr std::array<StandardRate, 30> kStandardRates{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
}};

timespec to_timespec(Clock::duration d) {
  if (d < Clock::duration::zero()) d = Clock::duration::zero();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// Waits until the port is ready for `events` or the deadline passes; answers the returned events, 0 on
// time-out.
std::expected<short, SerialError> wait_for(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const timespec wait = to_timespec(deadline - Clock::now());
    const int r = ppoll(&p, 1, &wait, nullptr);
    if (r < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(errno));
    }
    if (r == 0) return short{0};
    if (p.revents & POLLNVAL) return std::unexpected(os_error(EBADF));
    return p.revents;
  }
}

class TermiosPort final : public SerialPort {
 public:
  TermiosPort(int fd, std::chrono::milliseconds timeout) : fd_(fd), timeout_(timeout) {}
  ~TermiosPort() override {
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);
  }
  TermiosPort(const TermiosPort&) = delete;
  TermiosPort& operator=(const TermiosPort&) = delete;

  std::expected<void, SerialError> write_all(std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return std::unexpected(os_error(errno));
      auto ready = wait_for(fd_, POLLOUT, Clock::now() + timeout_);
      if (!ready) return std::unexpected(ready.error());
      if (*ready == 0) return std::unexpected(timed_out());
    }
    return {};
  }

  std::expected<void, SerialError> flush() override {
    while (tcdrain(fd_) != 0) {
      if (errno != EINTR) return std::unexpected(os_error(errno));
    }
    return {};
  }

  std::expected<std::size_t, SerialError> read(std::span<std::uint8_t> buffer) override {
    const Clock::time_point deadline = Clock::now() + timeout_;
    for (;;) {
      auto ready = wait_for(fd_, POLLIN, deadline);
      if (!ready) return std::unexpected(ready.error());
      if (*ready == 0) return std::unexpected(timed_out());
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n > 0) return static_cast<std::size_t>(n);
      // Readable yet nothing to read: the line was hung up (the adapter was pulled, the other end closed).
      if (n == 0) return std::unexpected(os_error(EIO));
      if (errno != EINTR && errno != EAGAIN) return std::unexpected(os_error(errno));
    }
  }

 private:
  int fd_;
  std::chrono::milliseconds timeout_;
};

// Raw 8N1 without flow control; the modem lines are neither raised nor dropped here.
std::expected<void, SerialError> configure(int fd, termios& tio, std::uint32_t baud_rate) {
  if (baud_rate == 0) return std::unexpected(os_error(EINVAL));  // B0 would hang the line up
  tio.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  const StandardRate* standard = nullptr;
  for (const auto& r : kStandardRates) {
    if (r.rate == baud_rate) standard = &r;
  }
  if (standard && (cfsetispeed(&tio, standard->code) != 0 || cfsetospeed(&tio, standard->code) != 0)) {
    return std::unexpected(os_error(errno));
  }
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return std::unexpected(os_error(errno));
  if (!standard) return linux_serial::set_custom_baud_rate(fd, baud_rate);
  return {};
}

class LinuxSerialPorts final : public SerialPorts {
 public:
  std::expected<std::unique_ptr<SerialPort>, SerialError> open(std::string_view name,
                                                               const SerialSettings& settings) override {
    const std::string path(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::unexpected(os_error(errno));
    // Only terminals: an ordinary file, a pipe or another device fails here with the system's text.
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
      const int error = errno;
      ::close(fd);
      return std::unexpected(os_error(error));
    }
    // One program at a time on the port; a port that another holds exclusively has already failed the open.
    if (ioctl(fd, TIOCEXCL) != 0) {
      const int error = errno;
      ::close(fd);
      return std::unexpected(os_error(error));
    }
    auto port = std::make_unique<TermiosPort>(fd, settings.timeout);  // closes on every path from here
    if (auto configured = configure(fd, tio, settings.baud_rate); !configured) {
      return std::unexpected(configured.error());
    }
    return port;
  }

  std::expected<std::vector<SerialPortInfo>, SerialError> list() override {
    return linux_serial::list_ports_from_sysfs();
  }
};

}  // namespace

SerialPorts& system_serial_ports() {
  static LinuxSerialPorts ports;
  return ports;
}

}  // namespace corvela::platform
