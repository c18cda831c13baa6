// The spooler over winspool: each call goes straight to its Win32 function (wchar_t is UTF-16 here).

#include <windows.h>
#include <winspool.h>

#include "platform/spooler.h"

namespace corvela::platform {

namespace {

// The casts in wide() need both character types to have the same size.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
// enum_printers hands the caller's buffer straight to Windows, so at level 4 the records written
// there must match PrinterInfo4.
static_assert(sizeof(PrinterInfo4) == sizeof(PRINTER_INFO_4W));
static_assert(sizeof(DocInfo1) == sizeof(DOC_INFO_1W));

const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
wchar_t* wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }

// Holds no state of its own. Apart from the job number of start_doc_printer, calls report plain
// success or failure, and the reason has to be fetched with last_error.
class WinspoolSpooler final : public Spooler {
 public:
  bool get_default_printer(char16_t* buffer, std::uint32_t* size) override {
    // DWORD and uint32_t are distinct types, so the count passes through a local. It is written
    // back on failure too, since a too small buffer is answered with the size needed.
    DWORD n = *size;
    const BOOL ok = GetDefaultPrinterW(wide(buffer), &n);
    *size = n;
    return ok != FALSE;
  }

  bool open_printer(const char16_t* name, PrinterHandle* handle) override {
    HANDLE h = nullptr;
    const BOOL ok = OpenPrinterW(const_cast<wchar_t*>(wide(name)), &h, nullptr);
    *handle = h;
    return ok != FALSE;
  }

  std::uint32_t start_doc_printer(PrinterHandle handle, std::uint32_t level, const DocInfo1* info) override {
    // The structure is rebuilt with the constness cast away, because the Win32 fields are not
    // const. It borrows the caller's strings for the duration of the call.
    DOC_INFO_1W doc{const_cast<wchar_t*>(wide(info->pDocName)), const_cast<wchar_t*>(wide(info->pOutputFile)),
                    const_cast<wchar_t*>(wide(info->pDatatype))};
    // Returns the print job's number, or 0 on failure.
    return StartDocPrinterW(static_cast<HANDLE>(handle), level, reinterpret_cast<LPBYTE>(&doc));
  }

  bool start_page_printer(PrinterHandle handle) override {
    return StartPagePrinter(static_cast<HANDLE>(handle)) != FALSE;
  }

  bool write_printer(PrinterHandle handle, const void* bytes, std::uint32_t count, std::uint32_t* written) override {
    DWORD n = 0;
    const BOOL ok = WritePrinter(static_cast<HANDLE>(handle), const_cast<void*>(bytes), count, &n);
    *written = n;
    return ok != FALSE;
  }

  bool end_page_printer(PrinterHandle handle) override { return EndPagePrinter(static_cast<HANDLE>(handle)) != FALSE; }
  bool end_doc_printer(PrinterHandle handle) override { return EndDocPrinter(static_cast<HANDLE>(handle)) != FALSE; }
  bool close_printer(PrinterHandle handle) override { return ClosePrinter(static_cast<HANDLE>(handle)) != FALSE; }

  bool enum_printers(std::uint32_t flags, std::uint32_t level, std::byte* buffer, std::uint32_t size,
                     std::uint32_t* needed, std::uint32_t* returned) override {
    // Both counts are passed back even on failure, so a caller can ask with an empty buffer, read
    // needed, and call again with enough room.
    DWORD n = 0, count = 0;
    const BOOL ok = EnumPrintersW(flags, nullptr, level, reinterpret_cast<LPBYTE>(buffer), size, &n, &count);
    *needed = n;
    *returned = count;
    return ok != FALSE;
  }

  // Ask right after the failed call and on the same thread; another Win32 call may replace the
  // value.
  std::uint32_t last_error() override { return GetLastError(); }
};

}  // namespace

Spooler& system_spooler() {
  static WinspoolSpooler spooler;
  return spooler;
}

}  // namespace corvela::platform
