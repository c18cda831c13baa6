#include "support/linux/cups_daemon.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/tcp_fake_printer.h"

namespace corvela::test {

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> find_cupsd() {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/sbin:/usr/local/sbin";
  std::stringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / "cupsd";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::optional<fs::path> find_server_bin() {
  for (const char* folder : {"/usr/lib/cups", "/usr/libexec/cups", "/usr/local/lib/cups"}) {
    if (fs::exists(fs::path(folder) / "backend" / "socket")) return fs::path(folder);
  }
  return std::nullopt;
}

bool write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out);
}

bool socket_answers(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

CupsDaemon::CupsDaemon(const std::vector<CupsQueue>& queues) {
  const auto cupsd = find_cupsd();
  const auto server_bin = find_server_bin();
  if (!cupsd || !server_bin) {
    why_ = "cupsd or the CUPS socket backend is not installed";
    return;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvela-cups.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    why_ = "cannot create a temporary folder";
    return;
  }
  folder_ = pattern;
  for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "client", "home"}) {
    fs::create_directories(folder_ / sub);
  }
  // Unix socket paths are limited to about 100 bytes.
  if (socket_path().size() >= sizeof(sockaddr_un{}.sun_path)) {
    why_ = "temporary folder path too long for a socket";
    return;
  }

  const std::uint16_t port = unused_loopback_port();
  const std::string root = folder_.string();
  write_file(folder_ / "cupsd.conf",
             "Listen 127.0.0.1:" + std::to_string(port) +
                 "\n"
                 "Listen " +
                 socket_path() +
                 "\n"
                 "LogLevel info\n"
                 "Browsing No\n"
                 "BrowseLocalProtocols none\n"
                 "WebInterface No\n"
                 "DefaultAuthType None\n"
                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                 "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n");
  write_file(folder_ / "cups-files.conf", "ServerRoot " + root +
                                              "\n"
                                              "RequestRoot " +
                                              root +
                                              "/spool\n"
                                              "TempDir " +
                                              root +
                                              "/spool/tmp\n"
                                              "CacheDir " +
                                              root +
                                              "/cache\n"
                                              "StateDir " +
                                              root +
                                              "/state\n"
                                              "ErrorLog " +
                                              root +
                                              "/log/error_log\n"
                                              "AccessLog " +
                                              root +
                                              "/log/access_log\n"
                                              "PageLog " +
                                              root +
                                              "/log/page_log\n"
                                              "ServerBin " +
                                              server_bin->string() +
                                              "\n"
                                              "DataDir /usr/share/cups\n"
                                              "FileDevice No\n");
  std::string printers;
  for (const auto& q : queues) {
    const std::string tag = q.is_default ? "DefaultPrinter" : "Printer";
    printers += "<" + tag + " " + q.name + ">\nDeviceURI " + q.device_uri + "\nState Idle\nAccepting " +
                (q.accepting ? "Yes" : "No") + "\nShared No\n</" + tag + ">\n";
  }
  write_file(folder_ / "printers.conf", printers);
  write_file(folder_ / "client" / "client.conf", "ServerName " + socket_path() + "\n");

  const std::string out = root + "/log/cupsd.out";
  const std::string config = root + "/cupsd.conf", files = root + "/cups-files.conf";
  const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec: the test process has other threads.
    if (output >= 0) {
      ::dup2(output, 1);
      ::dup2(output, 2);
    }
    ::execl(cupsd->c_str(), "cupsd", "-f", "-c", config.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (output >= 0) ::close(output);
  if (pid < 0) {
    why_ = "fork failed";
    return;
  }
  pid_ = pid;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!socket_answers(socket_path())) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      why_ = "cupsd ended at start: " + read_file(folder_ / "log" / "cupsd.out") +
             read_file(folder_ / "log" / "error_log");
      return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      stop();
      why_ = "cupsd did not answer within 15 s: " + read_file(folder_ / "log" / "error_log");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  // Point this process's client library at the daemon, and away from the user's own settings.
  const std::vector<std::pair<std::string, std::optional<std::string>>> environment{
      {"CUPS_SERVER", socket_path()}, {"IPP_PORT", std::to_string(port)}, {"CUPS_SERVERROOT", root + "/client"},
      {"HOME", root + "/home"},       {"LPDEST", std::nullopt},           {"PRINTER", std::nullopt},
  };
  for (const auto& [name, value] : environment) {
    const char* old = std::getenv(name.c_str());
    saved_environment_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  cupsSetServer(socket_path().c_str());
}

void CupsDaemon::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
}

CupsDaemon::~CupsDaemon() {
  stop();
  for (const auto& [name, value] : saved_environment_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  if (!saved_environment_.empty()) cupsSetServer(nullptr);
  std::error_code ignored;
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

}  // namespace corvela::test
