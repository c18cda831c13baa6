#pragma once
// A spooler that answers every Win32 call from a script and records the calls, so the raw-printing and
// printer-list code can be driven through every branch. Like Win32, a call that succeeds leaves the last
// error as it was.

#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "peripherals/spooler_transport.h"
#include "platform/spooler.h"

namespace corvela::test {

struct FakeSpooler final : platform::Spooler {
  // GetDefaultPrinterW: the sizing call (no buffer) and the call with the buffer.
  bool sizing_succeeds = false;
  std::uint32_t sizing_error = platform::kErrorInsufficientBuffer;
  std::optional<std::uint32_t> sizing_size;         // the size it reports; by default the text's length + 1
  std::u16string default_text = u"Predeterminada";  // copied as it stands: NULs inside, or none at the end
  std::uint32_t default_error = 0;                  // nonzero: the call with the buffer fails with it

  std::set<std::u16string> printers{u"Predeterminada", u"Caja 1"};
  std::uint32_t open_error = platform::kErrorInvalidPrinterName;
  bool open_gives_null_handle = false;
  std::uint32_t start_doc_error = 0;
  std::uint32_t start_page_error = 0;
  std::uint32_t end_page_error = 0;
  std::uint32_t end_doc_error = 0;
  // WritePrinter, call by call: the most it accepts (the whole count once the list runs out).
  std::vector<std::uint32_t> write_limits;
  std::optional<std::size_t> failing_write;  // the index of the WritePrinter call that fails
  std::uint32_t write_error = platform::kErrorWriteFault;
  bool record_bytes = true;

  // EnumPrintersW: the names it lists (nullopt: a record without a name) and how each call ends.
  std::vector<std::optional<std::u16string>> listed;
  bool enum_sizing_succeeds = false;
  std::uint32_t enum_sizing_error = platform::kErrorInsufficientBuffer;
  std::optional<std::uint32_t> enum_sizing_needed;  // by default the bytes the records and texts take
  std::uint32_t enum_error = 0;                     // nonzero: the call with the buffer fails with it
  std::optional<std::uint32_t> enum_returned;       // by default the number of records written

  std::vector<std::string> calls;
  std::vector<std::uint8_t> received;
  std::uint32_t last = 0;

  bool fail(std::uint32_t error) {
    last = error;
    return false;
  }

  bool get_default_printer(char16_t* buffer, std::uint32_t* size) override {
    calls.push_back(buffer == nullptr ? "default(sizing)" : "default(" + std::to_string(*size) + ")");
    if (buffer == nullptr) {
      *size = sizing_size.value_or(static_cast<std::uint32_t>(default_text.size() + 1));
      return sizing_succeeds ? true : fail(sizing_error);
    }
    if (default_error != 0) return fail(default_error);
    std::memcpy(buffer, default_text.data(), std::min<std::size_t>(*size, default_text.size()) * sizeof(char16_t));
    return true;
  }

  bool open_printer(const char16_t* name, platform::PrinterHandle* handle) override {
    calls.push_back("open(" + peripherals::from_spooler_text(name) + ")");
    if (!printers.contains(name)) return fail(open_error);
    *handle = open_gives_null_handle ? nullptr : &handle_;
    return true;
  }

  std::uint32_t start_doc_printer(platform::PrinterHandle handle, std::uint32_t level,
                                  const platform::DocInfo1* info) override {
    calls.push_back("startdoc(" + std::to_string(level) + "," + peripherals::from_spooler_text(info->pDocName) + "," +
                    (info->pOutputFile ? "file" : "null") + "," + peripherals::from_spooler_text(info->pDatatype) +
                    ")" + checked(handle));
    return start_doc_error != 0 ? fail(start_doc_error) : 7;
  }

  bool start_page_printer(platform::PrinterHandle handle) override {
    calls.push_back("startpage" + checked(handle));
    return start_page_error != 0 ? fail(start_page_error) : true;
  }

  bool write_printer(platform::PrinterHandle handle, const void* bytes, std::uint32_t count,
                     std::uint32_t* written) override {
    const std::size_t index = writes_++;
    calls.push_back("write(" + std::to_string(count) + ")" + checked(handle) + (*written != 0 ? "unset" : ""));
    if (failing_write == index) return fail(write_error);
    const std::uint32_t accepted = index < write_limits.size() ? std::min(write_limits[index], count) : count;
    if (record_bytes) {
      const auto* p = static_cast<const std::uint8_t*>(bytes);
      received.insert(received.end(), p, p + accepted);
    }
    *written = accepted;
    return true;
  }

  bool end_page_printer(platform::PrinterHandle handle) override {
    calls.push_back("endpage" + checked(handle));
    return end_page_error != 0 ? fail(end_page_error) : true;
  }

  bool end_doc_printer(platform::PrinterHandle handle) override {
    calls.push_back("enddoc" + checked(handle));
    return end_doc_error != 0 ? fail(end_doc_error) : true;
  }

  bool close_printer(platform::PrinterHandle handle) override {
    calls.push_back("close" + checked(handle));
    return true;
  }

  bool enum_printers(std::uint32_t flags, std::uint32_t level, std::byte* buffer, std::uint32_t size,
                     std::uint32_t* needed, std::uint32_t* returned) override {
    calls.push_back("enum(" + std::to_string(flags) + "," + std::to_string(level) + "," +
                    (buffer == nullptr ? "null" : "buffer") + "," + std::to_string(size) + ")" +
                    (reinterpret_cast<std::uintptr_t>(buffer) % 8 != 0 ? "misaligned" : ""));
    std::size_t total = listed.size() * sizeof(platform::PrinterInfo4);
    for (const auto& name : listed) total += name ? (name->size() + 1) * sizeof(char16_t) : 0;
    *returned = 0;
    if (buffer == nullptr) {
      *needed = enum_sizing_needed.value_or(static_cast<std::uint32_t>(total));
      return enum_sizing_succeeds ? true : fail(enum_sizing_error);
    }
    *needed = static_cast<std::uint32_t>(total);
    if (enum_error != 0) return fail(enum_error);
    if (size < total) return fail(platform::kErrorInsufficientBuffer);
    std::byte* text = buffer + listed.size() * sizeof(platform::PrinterInfo4);
    for (std::size_t i = 0; i < listed.size(); ++i) {
      platform::PrinterInfo4 record{nullptr, nullptr, 0};
      if (listed[i]) {
        const std::size_t bytes = (listed[i]->size() + 1) * sizeof(char16_t);
        std::memcpy(text, listed[i]->c_str(), bytes);
        record.pPrinterName = reinterpret_cast<char16_t*>(text);
        text += bytes;
      }
      std::memcpy(buffer + i * sizeof record, &record, sizeof record);
    }
    *returned = enum_returned.value_or(static_cast<std::uint32_t>(listed.size()));
    return true;
  }

  std::uint32_t last_error() override { return last; }

 private:
  std::string checked(platform::PrinterHandle handle) const {
    return static_cast<const void*>(handle) == static_cast<const void*>(&handle_) ? "" : "[wrong handle]";
  }

  int handle_ = 0;
  std::size_t writes_ = 0;
};

}  // namespace corvela::test
