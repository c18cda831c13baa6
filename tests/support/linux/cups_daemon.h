#pragma once
// A CUPS daemon of the tests' own: its configuration, spool and logs in a temporary folder, listening on
// its own socket and its own 127.0.0.1 port, with the queues the test asks for. The client library of this
// process is pointed at it (CUPS_SERVER, IPP_PORT, CUPS_SERVERROOT, HOME), so the machine's queues are
// never seen or touched.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace corvela::test {

struct CupsQueue {
  std::string name;
  std::string device_uri;  // socket://127.0.0.1:9100
  bool is_default = false;
  bool accepting = true;
};

class CupsDaemon {
 public:
  // Starts the daemon and waits until it answers. On failure running() is false and why() says why.
  explicit CupsDaemon(const std::vector<CupsQueue>& queues);
  ~CupsDaemon();
  CupsDaemon(const CupsDaemon&) = delete;
  CupsDaemon& operator=(const CupsDaemon&) = delete;

  bool running() const { return pid_ > 0; }
  const std::string& why() const { return why_; }
  const std::filesystem::path& folder() const { return folder_; }
  std::string socket_path() const { return (folder_ / "cups.sock").string(); }

 private:
  void stop();

  std::filesystem::path folder_;
  pid_t pid_ = -1;
  std::string why_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_environment_;
};

}  // namespace corvela::test
