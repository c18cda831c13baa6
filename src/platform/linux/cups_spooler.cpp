// The spooler over CUPS. Each Win32 call is answered from the CUPS client library:
//
//   GetDefaultPrinterW  the default destination (lpoptions, LPDEST/PRINTER, else the server's default)
//   OpenPrinterW        a connection of its own to the server, and the queue looked up by name
//   StartDocPrinterW    cupsCreateJob titled with the document name (data type "RAW" only)
//   StartPagePrinter    bookkeeping only: CUPS has no pages in a raw stream
//   WritePrinter        cupsWriteRequestData: the whole count, in one piece; the first write opens the job's
//                       one and last document (cupsStartDocument, CUPS_FORMAT_RAW)
//   EndPagePrinter      bookkeeping only
//   EndDocPrinter       cupsFinishDocument: the job is complete and goes to the printer. A job that got no
//                       bytes is cancelled instead, and the call succeeds: cupsd refuses an empty document,
//                       while an empty RAW job is simply nothing to print
//   ClosePrinter        closes the connection; a job still open is abandoned (cupsd aborts or cancels it)
//   EnumPrintersW       every destination cupsGetDests2 knows (local queues and remote ones alike), without
//                       the user's instances of a queue, which are option sets and not printers
//
// Failures become the Win32 error numbers that the callers' messages show:
//
//   CUPS outcome                                             Win32 error
//   no default destination                                   2     ERROR_FILE_NOT_FOUND
//   queue unknown (client-error-not-found, or not listed)    1801  ERROR_INVALID_PRINTER_NAME
//   forbidden, not authorized, authentication cancelled      5     ERROR_ACCESS_DENIED
//   server unreachable, service unavailable                  1722  RPC_S_SERVER_UNAVAILABLE
//   not accepting jobs, printer busy or deactivated          21    ERROR_NOT_READY
//   document format (data type) not supported                1804  ERROR_INVALID_DATATYPE
//   request too large                                        112   ERROR_DISK_FULL
//   job cancelled or not possible                            63    ERROR_PRINT_CANCELLED
//   time-out                                                 1460  ERROR_TIMEOUT
//   document data could not be sent                          29    ERROR_WRITE_FAULT
//   any other failed request                                 31    ERROR_GEN_FAILURE
//   buffer too small                                         122   ERROR_INSUFFICIENT_BUFFER
//   handle not open by this spooler                          6     ERROR_INVALID_HANDLE
//   page or document call without a started document         3003  ERROR_SPL_NO_STARTDOC
//   a second document on the same handle                     1906  ERROR_INVALID_PRINTER_STATE
//   level other than 1 (documents) or 4 (printer list)       124   ERROR_INVALID_LEVEL
//   missing argument                                         87    ERROR_INVALID_PARAMETER

#include <cups/cups.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/spooler.h"
#include "text/unicode_text.h"

namespace corvela::platform {

namespace {

thread_local std::uint32_t t_last_error = 0;

bool fail(std::uint32_t error) {
  t_last_error = error;
  return false;
}

struct StatusMapping {
  ipp_status_t status;
  std::uint32_t error;
};

constexpr std::array<StatusMapping, 13> kStatusMap{{
    {IPP_STATUS_ERROR_NOT_FOUND, kErrorInvalidPrinterName},
    {IPP_STATUS_ERROR_FORBIDDEN, kErrorAccessDenied},
    {IPP_STATUS_ERROR_NOT_AUTHENTICATED, kErrorAccessDenied},
    {IPP_STATUS_ERROR_NOT_AUTHORIZED, kErrorAccessDenied},
    {IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED, kErrorAccessDenied},
    {IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, kErrorServerUnavailable},
    {IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, kErrorNotReady},
    {IPP_STATUS_ERROR_BUSY, kErrorNotReady},
    {IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED, kErrorNotReady},
    {IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED, kErrorInvalidDatatype},
    {IPP_STATUS_ERROR_REQUEST_ENTITY, kErrorDiskFull},
    {IPP_STATUS_ERROR_JOB_CANCELED, kErrorPrintCancelled},
    {IPP_STATUS_ERROR_TIMEOUT, kErrorTimeout},
}};

std::uint32_t error_for(ipp_status_t status) {
  if (status == IPP_STATUS_ERROR_NOT_POSSIBLE) return kErrorPrintCancelled;
  for (const auto& entry : kStatusMap) {
    if (entry.status == status) return entry.error;
  }
  return kErrorGenFailure;
}

bool failed(ipp_status_t status) { return status > IPP_STATUS_OK_EVENTS_COMPLETE; }

std::string to_utf8(const char16_t* text) {
  if (text == nullptr) return {};
  return text::utf8_from_utf16(std::u16string_view(text));
}

std::u16string to_utf16(std::string_view text) { return text::utf16_from_utf8(text); }

// One open printer: its own connection, so that two handles never share a request stream.
struct OpenPrinter {
  std::string name;
  http_t* http = nullptr;
  std::string title;
  int job_id = 0;
  bool job_open = false;       // created and not yet ended
  bool document_open = false;  // its document is being sent
  bool page_open = false;
};

class CupsSpooler final : public Spooler {
 public:
  bool get_default_printer(char16_t* buffer, std::uint32_t* size) override {
    if (size == nullptr) return fail(kErrorInvalidParameter);
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (dest == nullptr) {
      const ipp_status_t status = cupsLastError();
      return fail(failed(status) && status != IPP_STATUS_ERROR_NOT_FOUND ? error_for(status) : kErrorFileNotFound);
    }
    const std::u16string name = to_utf16(dest->name);
    cupsFreeDests(1, dest);
    const auto needed = static_cast<std::uint32_t>(name.size() + 1);
    if (buffer == nullptr || *size < needed) {
      *size = needed;
      return fail(kErrorInsufficientBuffer);
    }
    std::copy_n(name.c_str(), needed, buffer);
    *size = needed;
    return true;
  }

  bool open_printer(const char16_t* name, PrinterHandle* handle) override {
    if (handle == nullptr) return fail(kErrorInvalidParameter);
    *handle = nullptr;
    const std::string queue = to_utf8(name);
    if (queue.empty()) return fail(kErrorInvalidPrinterName);
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (http == nullptr) return fail(kErrorServerUnavailable);
    cups_dest_t* dest = cupsGetNamedDest(http, queue.c_str(), nullptr);
    if (dest == nullptr) {
      const ipp_status_t status = cupsLastError();
      httpClose(http);
      return fail(failed(status) && status != IPP_STATUS_ERROR_NOT_FOUND ? error_for(status)
                                                                         : kErrorInvalidPrinterName);
    }
    cupsFreeDests(1, dest);
    auto* printer = new OpenPrinter;
    printer->name = queue;
    printer->http = http;
    std::lock_guard lock(mutex_);
    open_.insert(printer);
    *handle = printer;
    return true;
  }

  std::uint32_t start_doc_printer(PrinterHandle handle, std::uint32_t level, const DocInfo1* info) override {
    OpenPrinter* printer = find(handle);
    if (printer == nullptr) return fail(kErrorInvalidHandle);
    if (level != 1) return fail(kErrorInvalidLevel);
    if (info == nullptr) return fail(kErrorInvalidParameter);
    if (printer->job_open) return fail(kErrorInvalidPrinterState);
    std::string datatype = info->pDatatype != nullptr ? to_utf8(info->pDatatype) : "RAW";
    std::transform(datatype.begin(), datatype.end(), datatype.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    if (datatype != "RAW") return fail(kErrorInvalidDatatype);

    printer->title = to_utf8(info->pDocName);
    const int job = cupsCreateJob(printer->http, printer->name.c_str(), printer->title.c_str(), 0, nullptr);
    if (job == 0) return fail(error_for(cupsLastError()));
    printer->job_id = job;
    printer->job_open = true;
    return static_cast<std::uint32_t>(job);
  }

  bool start_page_printer(PrinterHandle handle) override {
    OpenPrinter* printer = find(handle);
    if (printer == nullptr) return fail(kErrorInvalidHandle);
    if (!printer->job_open) return fail(kErrorNoStartDoc);
    printer->page_open = true;
    return true;
  }

  bool write_printer(PrinterHandle handle, const void* bytes, std::uint32_t count, std::uint32_t* written) override {
    OpenPrinter* printer = find(handle);
    if (printer == nullptr) return fail(kErrorInvalidHandle);
    if (written == nullptr || (bytes == nullptr && count > 0)) return fail(kErrorInvalidParameter);
    *written = 0;
    if (!printer->job_open) return fail(kErrorNoStartDoc);
    if (count == 0) return true;
    if (!printer->document_open) {
      const http_status_t started = cupsStartDocument(printer->http, printer->name.c_str(), printer->job_id,
                                                      printer->title.c_str(), CUPS_FORMAT_RAW, 1);
      if (started != HTTP_STATUS_CONTINUE) {
        return fail(started == HTTP_STATUS_UNAUTHORIZED || started == HTTP_STATUS_FORBIDDEN
                        ? kErrorAccessDenied
                        : error_for(cupsLastError()));
      }
      printer->document_open = true;
    }
    const http_status_t status = cupsWriteRequestData(printer->http, static_cast<const char*>(bytes), count);
    if (status != HTTP_STATUS_CONTINUE) {
      return fail(status == HTTP_STATUS_UNAUTHORIZED || status == HTTP_STATUS_FORBIDDEN ? kErrorAccessDenied
                                                                                        : kErrorWriteFault);
    }
    *written = count;
    return true;
  }

  bool end_page_printer(PrinterHandle handle) override {
    OpenPrinter* printer = find(handle);
    if (printer == nullptr) return fail(kErrorInvalidHandle);
    if (!printer->page_open) return fail(kErrorNoStartDoc);
    printer->page_open = false;
    return true;
  }

  bool end_doc_printer(PrinterHandle handle) override {
    OpenPrinter* printer = find(handle);
    if (printer == nullptr) return fail(kErrorInvalidHandle);
    if (!printer->job_open) return fail(kErrorNoStartDoc);
    printer->job_open = false;
    printer->page_open = false;
    if (!printer->document_open) {
      cupsCancelJob2(printer->http, printer->name.c_str(), printer->job_id, 0);
      return true;
    }
    printer->document_open = false;
    const ipp_status_t status = cupsFinishDocument(printer->http, printer->name.c_str());
    if (failed(status)) return fail(error_for(status));
    return true;
  }

  bool close_printer(PrinterHandle handle) override {
    OpenPrinter* printer = nullptr;
    {
      std::lock_guard lock(mutex_);
      auto it = open_.find(static_cast<OpenPrinter*>(handle));
      if (it == open_.end()) return fail(kErrorInvalidHandle);
      printer = *it;
      open_.erase(it);
    }
    if (printer->job_open && !printer->document_open) {
      cupsCancelJob2(printer->http, printer->name.c_str(), printer->job_id, 0);
    }
    httpClose(printer->http);
    delete printer;
    return true;
  }

  bool enum_printers(std::uint32_t flags, std::uint32_t level, std::byte* buffer, std::uint32_t size,
                     std::uint32_t* needed, std::uint32_t* returned) override {
    if (needed == nullptr || returned == nullptr) return fail(kErrorInvalidParameter);
    *needed = 0;
    *returned = 0;
    if (level != 4) return fail(kErrorInvalidLevel);
    if ((flags & (kPrinterEnumLocal | kPrinterEnumConnections)) == 0) return true;

    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    if (count == 0) {
      const ipp_status_t status = cupsLastError();
      cupsFreeDests(count, dests);
      if (failed(status) && status != IPP_STATUS_ERROR_NOT_FOUND) return fail(error_for(status));
      return true;
    }
    std::vector<std::u16string> names;
    for (int i = 0; i < count; ++i) {
      if (dests[i].instance == nullptr) names.push_back(to_utf16(dests[i].name));
    }
    cupsFreeDests(count, dests);

    // Records first, then their texts, as EnumPrintersW lays out the caller's buffer.
    std::size_t total = names.size() * sizeof(PrinterInfo4);
    for (const auto& name : names) total += (name.size() + 1) * sizeof(char16_t);
    *needed = static_cast<std::uint32_t>(total);
    if (buffer == nullptr || size < total) return fail(kErrorInsufficientBuffer);

    std::byte* text = buffer + names.size() * sizeof(PrinterInfo4);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::size_t bytes = (names[i].size() + 1) * sizeof(char16_t);
      std::memcpy(text, names[i].c_str(), bytes);
      const PrinterInfo4 record{reinterpret_cast<char16_t*>(text), nullptr, 0};
      std::memcpy(buffer + i * sizeof(PrinterInfo4), &record, sizeof record);
      text += bytes;
    }
    *returned = static_cast<std::uint32_t>(names.size());
    return true;
  }

  std::uint32_t last_error() override { return t_last_error; }

 private:
  OpenPrinter* find(PrinterHandle handle) {
    std::lock_guard lock(mutex_);
    auto it = open_.find(static_cast<OpenPrinter*>(handle));
    return it == open_.end() ? nullptr : *it;
  }

  std::mutex mutex_;
  std::set<OpenPrinter*> open_;
};

}  // namespace

Spooler& system_spooler() {
  static CupsSpooler spooler;
  return spooler;
}

}  // namespace corvela::platform
