// The single-instance facilities on Linux.
//
// Both names live in the user's runtime folder: $XDG_RUNTIME_DIR, which the session makes private to the
// user (the freedesktop.org base directory rules); when it is unset, a folder "corvela-runtime-<uid>" in $TMPDIR
// (default /tmp) that this code creates with mode 0700 and uses only while it is a real folder owned by the
// user and closed to everyone else.
//
// - The mutex: an exclusive, non-blocking flock on the file named after it. The kernel drops the lock
//   when the process ends however it ends, so a crash never leaves a stale lock. The file itself stays.
// - The message window: a Unix stream socket named after its title, accepted on a listener thread. A
//   connecting process must run as the same user (SO_PEERCRED), on both sides.
// - WM_COPYDATA: one frame per connection, dwData and cbData as little-endian 32-bit numbers and then the
//   cbData bytes; the receiver answers with the window procedure's result as a little-endian 32-bit
//   number once its handler has run on the main thread. The sender's time-out covers the whole exchange.
// - AllowSetForegroundWindow has no counterpart: the receiving instance raises its own window.

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/single_instance.h"

namespace corvela::platform {

namespace {

using Clock = std::chrono::steady_clock;

// A hand-over carries a working directory and a command line; more than this is not one.
constexpr std::uint32_t kMaxPayload = 16u * 1024 * 1024;
// How long the receiver waits for a connected sender's frame and for its own handler.
constexpr std::chrono::milliseconds kReceiveBudget{10'000};

std::string describe(int error, const std::string& what) {
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + "): " + what;
}

std::expected<std::string, std::string> runtime_folder() {
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir != nullptr && dir[0] == '/') return std::string(dir);
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
  const uid_t uid = ::geteuid();
  std::string folder = base + "/corvela-runtime-" + std::to_string(uid);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(describe(errno, folder));
  struct stat info{};
  if (::lstat(folder.c_str(), &info) != 0) return std::unexpected(describe(errno, folder));
  // Someone else's folder, or a link to one, would let them see or take the names.
  if (!S_ISDIR(info.st_mode) || info.st_uid != uid || (info.st_mode & 0077) != 0) {
    return std::unexpected("the runtime folder is not private to this user: " + folder);
  }
  return folder;
}

bool peer_is_same_user(int fd) {
  struct ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == ::geteuid();
}

std::optional<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// Waits for `events` on fd until the deadline; also gives up (ECANCELED) once abort_fd becomes readable.
bool wait_for(int fd, short events, Clock::time_point deadline, int abort_fd) {
  for (;;) {
    pollfd p[2] = {{fd, events, 0}, {abort_fd, POLLIN, 0}};
    const int ready = ::poll(p, abort_fd >= 0 ? 2 : 1, remaining_ms(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (ready == 0) {
      errno = ETIMEDOUT;
      return false;
    }
    if (abort_fd >= 0 && p[1].revents != 0) {
      errno = ECANCELED;
      return false;
    }
    return true;
  }
}

// Moves all of `bytes` through the socket before the deadline; false with errno set otherwise.
bool send_all(int fd, const std::uint8_t* bytes, std::size_t size, Clock::time_point deadline, int abort_fd = -1) {
  while (size > 0) {
    const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!wait_for(fd, POLLOUT, deadline, abort_fd)) return false;
  }
  return true;
}

bool receive_all(int fd, std::uint8_t* bytes, std::size_t size, Clock::time_point deadline, int abort_fd = -1) {
  while (size > 0) {
    const ssize_t n = ::recv(fd, bytes, size, MSG_DONTWAIT);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) {
      errno = ECONNRESET;
      return false;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!wait_for(fd, POLLIN, deadline, abort_fd)) return false;
  }
  return true;
}

void put_u32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint32_t get_u32(const std::uint8_t* in) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return value;
}

class LinuxInstanceSystem final : public InstanceSystem {
 public:
  ~LinuxInstanceSystem() override { release(); }

  bool create_mutex(const std::string& name) override {
    auto folder = runtime_folder();
    if (!folder) return false;
    const std::string path = *folder + "/" + name;
    lock_fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd_ < 0) return false;
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return false;
    return errno == EWOULDBLOCK;
  }

  bool find_window(const std::string&, const std::string& title) override {
    close_target();
    auto folder = runtime_folder();
    if (!folder) return false;
    auto address = socket_address(*folder + "/" + title);
    if (!address) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 || !peer_is_same_user(fd)) {
      ::close(fd);
      return false;
    }
    target_fd_ = fd;
    return true;
  }

  void allow_target_foreground() override {}

  SendOutcome send_copy_data(std::uint32_t code, std::span<const std::uint8_t> bytes,
                             std::uint32_t timeout_ms) override {
    if (target_fd_ < 0) return SendOutcome{false, 0, static_cast<std::uint32_t>(EBADF)};
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::array<std::uint8_t, 8> header{};
    put_u32(header.data(), code);
    put_u32(header.data() + 4, static_cast<std::uint32_t>(bytes.size()));
    std::array<std::uint8_t, 4> answer{};
    const bool ok = send_all(target_fd_, header.data(), header.size(), deadline) &&
                    send_all(target_fd_, bytes.data(), bytes.size(), deadline) &&
                    receive_all(target_fd_, answer.data(), answer.size(), deadline);
    const int error = errno;
    close_target();
    if (!ok) return SendOutcome{false, 0, error == ETIMEDOUT ? kErrorTimeout : static_cast<std::uint32_t>(error)};
    return SendOutcome{true, static_cast<std::int32_t>(get_u32(answer.data())), 0};
  }

  std::expected<void, std::string> create_message_window(const std::string&, const std::string& title,
                                                         CopyDataHandler handler, MainThreadPost post) override {
    auto folder = runtime_folder();
    if (!folder) return std::unexpected(folder.error());
    const std::string path = *folder + "/" + title;
    auto address = socket_address(path);
    if (!address) return std::unexpected("the socket path is too long: " + path);
    // This process holds the mutex, so a socket left there is a crashed instance's.
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(describe(errno, path));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
      const int error = errno;
      ::close(fd);
      return std::unexpected(describe(error, path));
    }
    ::chmod(path.c_str(), 0600);
    int wake[2];
    if (::listen(fd, 8) != 0 || ::pipe2(wake, O_CLOEXEC) != 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(path.c_str());
      return std::unexpected(describe(error, path));
    }
    listen_fd_ = fd;
    socket_path_ = path;
    wake_read_ = wake[0];
    wake_write_ = wake[1];
    shared_ = std::make_shared<Shared>();
    listener_ = std::thread([this, handler = std::move(handler), post = std::move(post), shared = shared_] {
      listen_loop(handler, post, shared);
    });
    return {};
  }

  void release() override {
    if (listener_.joinable()) {
      {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
      }
      shared_->changed.notify_all();
      const char byte = 0;
      [[maybe_unused]] const ssize_t n = ::write(wake_write_, &byte, 1);
      listener_.join();
    }
    for (int* fd : {&listen_fd_, &wake_read_, &wake_write_}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
    if (!socket_path_.empty()) ::unlink(socket_path_.c_str());
    socket_path_.clear();
    if (lock_fd_ >= 0) {
      ::flock(lock_fd_, LOCK_UN);
      ::close(lock_fd_);
      lock_fd_ = -1;
    }
    close_target();
  }

  std::string current_directory() override {
    std::string buffer(256, '\0');
    for (;;) {
      if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
        buffer.resize(std::strlen(buffer.c_str()));
        return buffer;
      }
      if (errno != ERANGE) return {};
      buffer.resize(buffer.size() * 2);
    }
  }

  std::vector<std::string> command_line_arguments() override {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < all.size()) {
      std::size_t end = all.find('\0', start);
      if (end == std::string::npos) end = all.size();
      args.emplace_back(all.substr(start, end - start));
      start = end + 1;
    }
    return args;
  }

 private:
  // What the listener and the tasks it posts share; outlives either.
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
  };

  void listen_loop(const CopyDataHandler& handler, const MainThreadPost& post, const std::shared_ptr<Shared>& shared) {
    for (;;) {
      pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if ((fds[0].revents & POLLIN) == 0) continue;
      const int connection = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      if (peer_is_same_user(connection)) serve(connection, wake_read_, handler, post, shared);
      ::close(connection);
    }
  }

  // One hand-over: the frame, the handler on the main thread, the answer.
  static void serve(int connection, int abort_fd, const CopyDataHandler& handler, const MainThreadPost& post,
                    const std::shared_ptr<Shared>& shared) {
    const auto deadline = Clock::now() + kReceiveBudget;
    std::array<std::uint8_t, 8> header{};
    if (!receive_all(connection, header.data(), header.size(), deadline, abort_fd)) return;
    const std::uint32_t code = get_u32(header.data());
    const std::uint32_t size = get_u32(header.data() + 4);
    if (size > kMaxPayload) return;
    std::vector<std::uint8_t> bytes(size);
    if (!receive_all(connection, bytes.data(), bytes.size(), deadline, abort_fd)) return;

    struct Answer {
      bool done = false;
      std::intptr_t result = 0;
    };
    auto answer = std::make_shared<Answer>();
    post([handler, shared, answer, code, bytes = std::move(bytes)]() mutable {
      const std::intptr_t result = handler(code, std::move(bytes));
      {
        std::lock_guard lock(shared->mutex);
        answer->done = true;
        answer->result = result;
      }
      shared->changed.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    if (!shared->changed.wait_until(lock, deadline, [&] { return answer->done || shared->stopping; }) ||
        !answer->done) {
      return;
    }
    const std::intptr_t result = answer->result;
    lock.unlock();
    std::array<std::uint8_t, 4> out{};
    put_u32(out.data(), static_cast<std::uint32_t>(result));
    send_all(connection, out.data(), out.size(), deadline, abort_fd);
  }

  void close_target() {
    if (target_fd_ >= 0) ::close(target_fd_);
    target_fd_ = -1;
  }

  int lock_fd_ = -1;
  int target_fd_ = -1;
  int listen_fd_ = -1;
  int wake_read_ = -1;
  int wake_write_ = -1;
  std::string socket_path_;
  std::shared_ptr<Shared> shared_;
  std::thread listener_;
};

}  // namespace

std::unique_ptr<InstanceSystem> make_instance_system() { return std::make_unique<LinuxInstanceSystem>(); }

}  // namespace corvela::platform
