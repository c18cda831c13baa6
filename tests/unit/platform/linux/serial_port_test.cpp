// The Linux serial-port layer on a pseudo-terminal.

#include <termios.h>

#include <chrono>

#include <gtest/gtest.h>

#include "platform/serial.h"
#include "support/linux/serial_pty.h"

namespace corvela::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_serial::PseudoTerminal;

// A failed open is recorded with EXPECT, which does not stop the test, and yields nullptr. Callers
// therefore assert the pointer before using it.
std::unique_ptr<SerialPort> open_or_fail(const std::string& name, SerialSettings settings = {}) {
  auto port = system_serial_ports().open(name, settings);
  // The streamed part is evaluated only when the check fails, so error() is not touched on a port
  // that opened.
  EXPECT_TRUE(port.has_value()) << port.error().description;
  return port ? std::move(*port) : nullptr;
}

TEST(SerialPort, OpensRaw8N1WithoutFlowControl) {
  PseudoTerminal line;
  // A descriptor of our own on the same terminal shows the settings the layer made.
  const int observer = ::open(line.port().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(observer, 0);
  auto port = open_or_fail(line.port(), {19200, 350ms});
  ASSERT_TRUE(port);
  termios tio{};
  ASSERT_EQ(tcgetattr(observer, &tio), 0);
  // CSIZE is a mask of several bits, so the masked value is compared with CS8; a plain truth test
  // would also accept CS7.
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS));
  EXPECT_TRUE(tio.c_cflag & CLOCAL);
  EXPECT_TRUE(tio.c_cflag & CREAD);
  EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP));
  EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(tio.c_oflag & OPOST);
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B19200));
  EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B19200));
  ::close(observer);
}

TEST(SerialPort, BytesPassUnchangedBothWays) {
  PseudoTerminal line;
  auto port = open_or_fail(line.port());
  ASSERT_TRUE(port);
  // The explicit length of 7 carries the bytes past the NUL, where a plain literal would stop
  // after three. 0x11 and 0x13 are XON and XOFF, which software flow control would swallow, and
  // output processing could alter the \n.
  const std::string out("S\r\n\0\xff\x11\x13", 7);
  ASSERT_TRUE(port->write_all({reinterpret_cast<const std::uint8_t*>(out.data()), out.size()}));
  ASSERT_TRUE(port->flush());
  EXPECT_EQ(line.receive(), out);

  // The same idea for input: \r and \n could be translated, and 0x03 is the usual interrupt
  // character, which would be consumed if ISIG were on.
  const std::string in("\r\n\x11\x13\x03\0", 6);
  line.send(in);
  std::string got;
  std::uint8_t buffer[64];
  // One read may return only part of what was sent, so the pieces are gathered until all six bytes
  // are in. The check for at least one byte keeps a zero-length read from looping forever.
  while (got.size() < in.size()) {
    auto n = port->read(buffer);
    ASSERT_TRUE(n.has_value()) << n.error().description;
    ASSERT_GE(*n, 1u);
    got.append(reinterpret_cast<const char*>(buffer), *n);
  }
  EXPECT_EQ(got, in);
}

TEST(SerialPort, SilentLineIsATimeOutNotZeroBytes) {
  PseudoTerminal line;
  // A short 120 ms wait keeps the test quick; the bound below allows 10 ms less, for timer
  // rounding.
  auto port = open_or_fail(line.port(), {9600, 120ms});
  ASSERT_TRUE(port);
  std::uint8_t buffer[64];
  const auto started = Clock::now();
  auto n = port->read(buffer);
  ASSERT_FALSE(n.has_value());
  EXPECT_EQ(n.error().kind, SerialErrorKind::TimedOut);
  EXPECT_GE(Clock::now() - started, 110ms);
}

TEST(SerialPort, HangUpIsASystemError) {
  PseudoTerminal line;
  auto port = open_or_fail(line.port());
  ASSERT_TRUE(port);
  // The far end goes away after a successful open, so the read must report the system's error
  // (EIO, 5) and not a time-out.
  line.hang_up();
  std::uint8_t buffer[64];
  auto n = port->read(buffer);
  ASSERT_FALSE(n.has_value());
  EXPECT_EQ(n.error().kind, SerialErrorKind::System);
  EXPECT_EQ(n.error().description, "Input/output error (os error 5)");
}

TEST(SerialPort, ReleasingThePortClosesIt) {
  PseudoTerminal line;
  auto port = open_or_fail(line.port());
  ASSERT_TRUE(port);
  // Destroying the object is the only release step here; the terminal side then has to see its
  // peer closed.
  port.reset();
  EXPECT_TRUE(line.host_closed());
}

TEST(SerialPort, RatesWithoutATermiosNameOpen) {
  PseudoTerminal line;
  // 250000 has no B constant in termios.h, unlike the 19200 above. Only the opening is checked,
  // not the rate that results.
  EXPECT_TRUE(open_or_fail(line.port(), {250000, 350ms}));
}

TEST(SerialPort, RateZeroIsRefused) {
  PseudoTerminal line;
  auto port = system_serial_ports().open(line.port(), {0, 350ms});
  ASSERT_FALSE(port.has_value());
  EXPECT_EQ(port.error().description, "Invalid argument (os error 22)");
  // A refused open must not leave its descriptor behind.
  EXPECT_TRUE(line.host_closed());
}

}  // namespace
}  // namespace corvela::platform
