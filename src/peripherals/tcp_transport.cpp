#include "peripherals/tcp_transport.h"

#include "peripherals/messages.h"
#include "platform/socket.h"
#include "text/unicode_text.h"

namespace corvela::peripherals {

std::expected<void, std::string> send_escpos_tcp(std::string_view ip, std::uint16_t port,
                                                 std::span<const std::uint8_t> bytes) {
  const std::string address = std::string(text::trim_white_space(ip)) + ":" + std::to_string(port);

  auto resolved = platform::resolve_socket_addresses(address);
  if (!resolved) return std::unexpected(messages::bad_printer_address(address, resolved.error()));
  if (resolved->empty()) return std::unexpected(messages::cannot_resolve_printer(address));

  // The first address only: the others are never tried, so one call waits at most one connect time-out.
  auto connection = platform::connect_tcp(resolved->front(), kPrinterConnectTimeout);
  if (!connection) return std::unexpected(messages::cannot_connect_printer(address, connection.error()));
  // A failure here is ignored: the printer is connected, and the write is still worth trying.
  (void)connection->set_send_timeout(kPrinterSendTimeout);

  const std::string write_failed = messages::send_failed_prefix(address);
  for (std::size_t written = 0; written < bytes.size();) {
    auto sent = connection->send_some(bytes.subspan(written));
    if (!sent) return std::unexpected(write_failed + sent.error());
    if (*sent == 0) return std::unexpected(write_failed + std::string(messages::kWholeBufferNotWritten));
    written += *sent;
  }
  connection->close();
  return {};
}

}  // namespace corvela::peripherals
