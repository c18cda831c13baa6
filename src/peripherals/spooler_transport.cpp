/*
 * Sends bytes to a printer as one RAW spooler job and answers with the printer's name.
 * print_raw_spooler settles the name, falling back to the system default, and opens and closes the
 * handle; print_job runs the document and page between those two steps. The spooler reports
 * failures through last_error, so the code is read before any clean-up call that could replace it.
 */
#include "peripherals/spooler_transport.h"

#include <algorithm>
#include <limits>

#include "peripherals/messages.h"
#include "text/unicode_text.h"

namespace corvela::peripherals {

namespace {

std::expected<std::string, std::string> default_printer_name(platform::Spooler& spooler) {
  std::uint32_t size = 0;
  // With no buffer this call only asks for the size, so an insufficient-buffer error is the
  // expected outcome.
  const bool sized = spooler.get_default_printer(nullptr, &size);
  const std::uint32_t sizing_error = sized ? 0 : spooler.last_error();
  if (sized && size == 0) return std::unexpected(std::string(messages::kNoDefaultPrinter));
  if ((!sized && sizing_error != platform::kErrorInsufficientBuffer) || size == 0) {
    return std::unexpected(messages::no_default_printer(sizing_error));
  }
  std::u16string buffer(size, u'\0');
  if (!spooler.get_default_printer(buffer.data(), &size)) {
    return std::unexpected(messages::cannot_get_default_printer(spooler.last_error()));
  }
  // Cuts the name at its terminator: six units holding "EPSON" and a zero give five. If no zero is
  // found, the find result is huge and the minimum falls back to the whole buffer.
  const std::u16string_view returned(buffer.data(), std::min<std::size_t>(buffer.find(u'\0'), buffer.size()));
  const std::string name(text::trim_white_space(from_spooler_text(returned)));
  if (name.empty()) return std::unexpected(std::string(messages::kEmptyDefaultPrinter));
  return name;
}

// Ends the page and the document that were started, whatever went wrong in between.
void end_job(platform::Spooler& spooler, platform::PrinterHandle handle) {
  spooler.end_page_printer(handle);
  spooler.end_doc_printer(handle);
}

std::expected<void, std::string> print_job(platform::Spooler& spooler, platform::PrinterHandle handle,
                                           const std::string& name, std::span<const std::uint8_t> bytes) {
  // The document info holds bare pointers, so these strings must outlive the start call; copying
  // also gives the document name a terminator.
  std::u16string document(kTicketDocumentName);
  std::u16string datatype(u"RAW");
  const platform::DocInfo1 info{document.c_str(), nullptr, datatype.c_str()};
  // Zero means that no job was started, so there is nothing to end on this path.
  if (spooler.start_doc_printer(handle, 1, &info) == 0) {
    return std::unexpected(messages::start_doc_failed(name, spooler.last_error()));
  }
  if (!spooler.start_page_printer(handle)) {
    const std::uint32_t error = spooler.last_error();
    spooler.end_doc_printer(handle);
    return std::unexpected(messages::start_page_failed(name, error));
  }

  const std::uint64_t total = bytes.size();
  std::uint64_t written = 0;
  // A write may take only part of the data: if 4096 of 5000 bytes are accepted, the next round
  // sends 904 from offset 4096. Empty input skips the loop and ends the job normally.
  while (written < total) {
    // One call takes at most a 32-bit count.
    const auto count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(total - written, std::numeric_limits<std::uint32_t>::max()));
    std::uint32_t accepted = 0;
    if (!spooler.write_printer(handle, bytes.data() + written, count, &accepted)) {
      const std::uint32_t error = spooler.last_error();
      end_job(spooler, handle);
      return std::unexpected(messages::write_failed(name, written, error));
    }
    // A write that succeeds but takes nothing would repeat this loop forever, so it ends the job
    // as stalled.
    if (accepted == 0) {
      end_job(spooler, handle);
      return std::unexpected(messages::write_stalled(name, written, total));
    }
    written += accepted;
  }

  // Both calls are made before either result is tested, so a failed page end does not leave the
  // document open.
  const bool page_ended = spooler.end_page_printer(handle);
  const bool document_ended = spooler.end_doc_printer(handle);
  if (!page_ended || !document_ended) {
    return std::unexpected(messages::end_job_failed(name, spooler.last_error()));
  }
  return {};
}

}  // namespace

std::expected<std::string, std::string> print_raw_spooler(const std::optional<std::string>& printer_name,
                                                          std::span<const std::uint8_t> bytes,
                                                          platform::Spooler& spooler) {
  std::string name = printer_name ? std::string(text::trim_white_space(*printer_name)) : std::string();
  if (name.empty()) {
    auto fallback = default_printer_name(spooler);
    if (!fallback) return std::unexpected(fallback.error());
    name = std::move(*fallback);
  }

  const std::u16string wide_name = to_spooler_text(name);
  platform::PrinterHandle handle = nullptr;
  // A null handle counts as a failure even when the call reports success.
  if (!spooler.open_printer(wide_name.c_str(), &handle) || handle == nullptr) {
    return std::unexpected(messages::cannot_open_printer(name, spooler.last_error()));
  }
  auto printed = print_job(spooler, handle, name, bytes);
  // The handle is closed before the result is looked at, so this one call covers success and every
  // failure inside print_job.
  spooler.close_printer(handle);
  if (!printed) return std::unexpected(printed.error());
  return name;
}

std::u16string to_spooler_text(std::string_view text) { return text::utf16_from_utf8(text); }

std::string from_spooler_text(std::u16string_view text) { return text::utf8_from_utf16(text); }

}  // namespace corvela::peripherals
