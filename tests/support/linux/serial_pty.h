#pragma once
// A pseudo-terminal standing in for a serial device: the test holds the master side and plays the scale;
// the code under test opens the slave side by its name, as it would open /dev/ttyUSB0.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace corvela::testing_serial {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      ADD_FAILURE() << "cannot open a pseudo-terminal";
      return;
    }
    char name[128] = {};
    if (ptsname_r(master_, name, sizeof name) != 0) ADD_FAILURE() << "ptsname_r failed";
    port_ = name;
  }
  ~PseudoTerminal() { hang_up(); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The slave's device path, for example "/dev/pts/3".
  const std::string& port() const { return port_; }

  // What the host has sent: waits up to `first` for a first byte, then collects what follows until the line
  // has been quiet for `quiet`.
  std::string receive(std::chrono::milliseconds first = std::chrono::milliseconds(3000),
                      std::chrono::milliseconds quiet = std::chrono::milliseconds(50)) {
    std::string got;
    for (std::chrono::milliseconds wait = first;; wait = quiet) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(wait.count())) <= 0 || !(p.revents & POLLIN)) return got;
      char buffer[256];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return got;
      got.append(buffer, static_cast<std::size_t>(n));
    }
  }

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(master_, bytes.data(), bytes.size());
      if (n <= 0) {
        ADD_FAILURE() << "writing to the pseudo-terminal failed";
        return;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Closes the master side: the host's side of the line is hung up.
  void hang_up() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  // Whether the host has closed its side (no slave descriptor is open any more).
  bool host_closed() const {
    pollfd p{master_, 0, 0};
    return poll(&p, 1, 200) == 1 && (p.revents & POLLHUP);
  }

 private:
  int master_ = -1;
  std::string port_;
};

}  // namespace corvela::testing_serial
