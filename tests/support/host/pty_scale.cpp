// A scale on a pseudo-terminal for the Windows tests, built for this machine (not for Windows) and started by
// them through Wine, which runs Linux programs too. It links a COM name of the Wine prefix (dosdevices/comN)
// to the terminal, records what the port sends and answers one reply.
//   pty_scale <link> <reply> <record file>      (in the reply, \r and \n stand for CR and LF)
// The link exists once <record file>.ready does; the request is in <record file> once it has come (a pause of
// 300 ms ends it), just before the reply goes out. The program ends two seconds after its reply, or after ten.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: pty_scale <link> <reply> <record file>\n");
    return 2;
  }
  const std::string link = argv[1], record = argv[3];
  std::string reply;
  for (const char* c = argv[2]; *c != '\0'; ++c) {
    if (c[0] == '\\' && (c[1] == 'r' || c[1] == 'n')) {
      reply += c[1] == 'r' ? '\r' : '\n';
      ++c;
    } else {
      reply += *c;
    }
  }
  int master = -1, slave = -1;
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) return 1;
  ::unlink(link.c_str());
  if (::symlink(ttyname(slave), link.c_str()) != 0) return 1;
  // The terminal stays open on this side too, so the port's open and close never hang it up.
  std::ofstream(record + ".ready") << ttyname(slave);

  std::string request;
  bool answered = false;
  auto answered_at = std::chrono::steady_clock::now();
  const auto deadline = answered_at + std::chrono::seconds(10);
  for (auto now = answered_at; now < deadline; now = std::chrono::steady_clock::now()) {
    if (answered && now - answered_at > std::chrono::seconds(2)) break;
    pollfd fd{master, POLLIN, 0};
    const int ready = ::poll(&fd, 1, request.empty() || answered ? 100 : 300);
    if (ready > 0) {
      char buffer[256];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      if (!answered) request.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (!request.empty() && !answered) {
      std::ofstream(record, std::ios::binary) << request;
      if (!reply.empty() && ::write(master, reply.data(), reply.size()) < 0) return 1;
      answered = true;
      answered_at = std::chrono::steady_clock::now();
    }
  }
  if (!answered) std::ofstream(record, std::ios::binary) << request;
  ::unlink(link.c_str());
  return 0;
}
