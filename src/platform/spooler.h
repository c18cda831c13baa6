#pragma once
// The print spooler as the raw-printing code sees it: the Win32 spooler calls it relies on, with their
// contracts (success flags, sizes in UTF-16 units or bytes, counts, and the calling thread's last-error
// number read right after a failing call). Windows passes the calls to winspool; Linux answers them from
// CUPS (linux/cups_spooler.cpp, which documents how CUPS failures become Win32 error numbers).
//
// Texts are NUL-terminated UTF-16.

#include <cstddef>
#include <cstdint>

#include "platform/error_numbers.h"

namespace corvela::platform {

using PrinterHandle = void*;

// The Win32 error numbers the spooler code and its implementations use (and kErrorTimeout).
inline constexpr std::uint32_t kErrorFileNotFound = 2;            // ERROR_FILE_NOT_FOUND: no default printer
inline constexpr std::uint32_t kErrorAccessDenied = 5;            // ERROR_ACCESS_DENIED
inline constexpr std::uint32_t kErrorInvalidHandle = 6;           // ERROR_INVALID_HANDLE
inline constexpr std::uint32_t kErrorNotReady = 21;               // ERROR_NOT_READY
inline constexpr std::uint32_t kErrorWriteFault = 29;             // ERROR_WRITE_FAULT
inline constexpr std::uint32_t kErrorGenFailure = 31;             // ERROR_GEN_FAILURE
inline constexpr std::uint32_t kErrorPrintCancelled = 63;         // ERROR_PRINT_CANCELLED
inline constexpr std::uint32_t kErrorInvalidParameter = 87;       // ERROR_INVALID_PARAMETER
inline constexpr std::uint32_t kErrorDiskFull = 112;              // ERROR_DISK_FULL
inline constexpr std::uint32_t kErrorInsufficientBuffer = 122;    // ERROR_INSUFFICIENT_BUFFER
inline constexpr std::uint32_t kErrorInvalidLevel = 124;          // ERROR_INVALID_LEVEL
inline constexpr std::uint32_t kErrorServerUnavailable = 1722;    // RPC_S_SERVER_UNAVAILABLE: spooler not running
inline constexpr std::uint32_t kErrorInvalidPrinterName = 1801;   // ERROR_INVALID_PRINTER_NAME
inline constexpr std::uint32_t kErrorInvalidDatatype = 1804;      // ERROR_INVALID_DATATYPE
inline constexpr std::uint32_t kErrorInvalidPrinterState = 1906;  // ERROR_INVALID_PRINTER_STATE
inline constexpr std::uint32_t kErrorNoStartDoc = 3003;           // ERROR_SPL_NO_STARTDOC

// EnumPrintersW flags.
inline constexpr std::uint32_t kPrinterEnumLocal = 0x2;
inline constexpr std::uint32_t kPrinterEnumConnections = 0x4;

// DOC_INFO_1W.
struct DocInfo1 {
  const char16_t* pDocName;
  const char16_t* pOutputFile;
  const char16_t* pDatatype;
};

// PRINTER_INFO_4W: the records EnumPrintersW writes at the start of the caller's buffer, their texts
// stored after them in the same buffer.
struct PrinterInfo4 {
  char16_t* pPrinterName;
  char16_t* pServerName;
  std::uint32_t Attributes;
};

class Spooler {
 public:
  virtual ~Spooler() = default;

  // GetDefaultPrinterW: `size` in UTF-16 units, the terminating NUL included; with too small a buffer
  // (or none) it fails with kErrorInsufficientBuffer and sets `size` to what is needed.
  virtual bool get_default_printer(char16_t* buffer, std::uint32_t* size) = 0;
  // OpenPrinterW with no defaults.
  virtual bool open_printer(const char16_t* name, PrinterHandle* handle) = 0;
  // StartDocPrinterW: the job identifier, 0 on failure.
  virtual std::uint32_t start_doc_printer(PrinterHandle handle, std::uint32_t level, const DocInfo1* info) = 0;
  virtual bool start_page_printer(PrinterHandle handle) = 0;
  // WritePrinter: `written` is the count actually accepted.
  virtual bool write_printer(PrinterHandle handle, const void* bytes, std::uint32_t count, std::uint32_t* written) = 0;
  virtual bool end_page_printer(PrinterHandle handle) = 0;
  virtual bool end_doc_printer(PrinterHandle handle) = 0;
  virtual bool close_printer(PrinterHandle handle) = 0;
  // EnumPrintersW with no server name: `size` and `needed` in bytes, `returned` the records written.
  virtual bool enum_printers(std::uint32_t flags, std::uint32_t level, std::byte* buffer, std::uint32_t size,
                             std::uint32_t* needed, std::uint32_t* returned) = 0;
  // GetLastError: the number the last failing call of this thread left.
  virtual std::uint32_t last_error() = 0;
};

// The machine's spooler.
Spooler& system_spooler();

}  // namespace corvela::platform
