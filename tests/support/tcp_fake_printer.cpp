#include "support/tcp_fake_printer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace corvela::test {

FakeNetworkPrinter::FakeNetworkPrinter() : FakeNetworkPrinter(Options{}) {}

FakeNetworkPrinter::FakeNetworkPrinter(Options options) : options_(options) {
  const int family = options_.ipv6 ? AF_INET6 : AF_INET;
  listener_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return;
  const int one = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (options_.receive_buffer > 0) {
    setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &options_.receive_buffer, sizeof options_.receive_buffer);
  }
  sockaddr_storage address{};
  socklen_t size = 0;
  if (options_.ipv6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
    in6->sin6_family = AF_INET6;
    in6->sin6_addr = in6addr_loopback;
    size = sizeof *in6;
  } else {
    auto* in = reinterpret_cast<sockaddr_in*>(&address);
    in->sin_family = AF_INET;
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    size = sizeof *in;
  }
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 64) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    ::close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(options_.ipv6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                              : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  thread_ = std::thread([this] { run(); });
}

FakeNetworkPrinter::~FakeNetworkPrinter() {
  if (thread_.joinable()) {
    const char stop = 1;
    (void)!::write(wake_[1], &stop, 1);
    thread_.join();
  }
  for (int fd : {listener_, wake_[0], wake_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

void FakeNetworkPrinter::run() {
  struct Open {
    int fd;
    std::size_t index;
  };
  std::vector<Open> open;
  for (;;) {
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    if (options_.behaviour != Behaviour::NeverRead) {
      for (const auto& c : open) fds.push_back({c.fd, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents != 0) break;
    if ((fds[1].revents & POLLIN) != 0) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        std::lock_guard lock(mutex_);
        ++accepted_;
        // An orderly end first leaves the sender's side half open, so the reset that follows reaches it as
        // a broken pipe: the case that must not raise SIGPIPE in the sender.
        if (options_.behaviour == Behaviour::Reset) ::shutdown(fd, SHUT_WR);
        connections_.push_back({{}, false});
        open.push_back({fd, connections_.size() - 1});
        changed_.notify_all();
      }
    }
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      auto it = std::find_if(open.begin(), open.end(), [&](const Open& c) { return c.fd == fds[i].fd; });
      std::uint8_t buffer[65536];
      const ssize_t n = ::recv(it->fd, buffer, sizeof buffer, 0);
      std::lock_guard lock(mutex_);
      if (n > 0 && options_.behaviour == Behaviour::Reset) {
        const linger hard{1, 0};  // close with a reset rather than an orderly end
        setsockopt(it->fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        connections_[it->index].ended = true;
        ::close(it->fd);
        open.erase(it);
        changed_.notify_all();
      } else if (n > 0) {
        auto& bytes = connections_[it->index].bytes;
        bytes.insert(bytes.end(), buffer, buffer + n);
      } else if (n == 0 || errno != EINTR) {
        connections_[it->index].ended = true;
        ::close(it->fd);
        open.erase(it);
        changed_.notify_all();
      }
    }
  }
  for (const auto& c : open) ::close(c.fd);
}

std::vector<std::vector<std::uint8_t>> FakeNetworkPrinter::wait_for_jobs(std::size_t count,
                                                                         std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  const auto ended = [this] {
    return static_cast<std::size_t>(
        std::count_if(connections_.begin(), connections_.end(), [](const Connection& c) { return c.ended; }));
  };
  changed_.wait_for(lock, wait, [&] { return ended() >= count; });
  std::vector<std::vector<std::uint8_t>> jobs;
  for (const auto& c : connections_) {
    if (c.ended) jobs.push_back(c.bytes);
  }
  return jobs;
}

std::size_t FakeNetworkPrinter::accepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

std::uint16_t unused_loopback_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof in;
  ::bind(fd, reinterpret_cast<sockaddr*>(&in), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&in), &size);
  ::close(fd);
  return ntohs(in.sin_port);
}

}  // namespace corvela::test
