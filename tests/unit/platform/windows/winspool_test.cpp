// The spooler layer over winspool, which Wine hands to the Wine session's own CUPS daemon
// (support/windows/private_cups.sh): its one raw queue, "corvela-caja", is the default and is stopped, so a
// job stays in the daemon's spool folder exactly as it arrived.

#include <windows.h>
#include <winspool.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "platform/spooler.h"

namespace corvela::platform {
namespace {

using namespace std::chrono_literals;

struct WinspoolOverCups : ::testing::Test {
  Spooler& spooler = system_spooler();
  std::filesystem::path spool;

  void SetUp() override {
    const char* folder = std::getenv("CORVELA_TEST_CUPS_SPOOL");
    if (folder == nullptr) GTEST_SKIP() << "runs beside the Wine session's CUPS daemon (private_cups.sh)";
    // Wine reaches the machine's own paths on drive Z:.
    std::string path = std::string("Z:") + folder;
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    spool = path;
  }

  // The documents of the jobs the daemon holds (d<job>-001), by file name.
  std::map<std::string, std::string> spooled() const {
    std::map<std::string, std::string> documents;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(spool, ec)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with("d") || !name.ends_with("-001")) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      documents[name].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return documents;
  }
  // The documents spooled since `before`, once there is one (or after ten seconds).
  std::vector<std::string> spooled_since(const std::map<std::string, std::string>& before) const {
    std::vector<std::string> added;
    for (const auto deadline = std::chrono::steady_clock::now() + 10s;
         added.empty() && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
      for (const auto& [name, bytes] : spooled()) {
        if (!before.contains(name)) added.push_back(bytes);
      }
    }
    return added;
  }
};

TEST_F(WinspoolOverCups, TheDefaultPrinterIsTheDaemonsDefaultQueue) {
  char16_t name[256];
  std::uint32_t size = 0;
  ASSERT_FALSE(spooler.get_default_printer(nullptr, &size));
  EXPECT_EQ(spooler.last_error(), kErrorInsufficientBuffer);
  EXPECT_EQ(size, std::u16string_view(u"corvela-caja").size() + 1);
  size = std::size(name);
  ASSERT_TRUE(spooler.get_default_printer(name, &size)) << spooler.last_error();
  EXPECT_EQ(std::u16string(name), u"corvela-caja");
}

TEST_F(WinspoolOverCups, ARawJobReachesTheQueueByteForByte) {
  const auto before = spooled();
  PrinterHandle printer = nullptr;
  ASSERT_TRUE(spooler.open_printer(u"corvela-caja", &printer)) << spooler.last_error();
  const DocInfo1 doc{u"Ticket de prueba", nullptr, u"RAW"};
  ASSERT_NE(spooler.start_doc_printer(printer, 1, &doc), 0u) << spooler.last_error();
  ASSERT_TRUE(spooler.start_page_printer(printer));
  // ESC @, text with a NUL and bytes above 0x7F, the cut: nothing may be converted on the way.
  const std::string ticket("\x1B@Caja 1\n\x00\xA4\xFF\r\n\x1DV\x00", 17);
  std::uint32_t written = 0;
  ASSERT_TRUE(spooler.write_printer(printer, ticket.data(), 9, &written));
  EXPECT_EQ(written, 9u);
  ASSERT_TRUE(spooler.write_printer(printer, ticket.data() + 9, 8, &written));
  EXPECT_EQ(written, 8u);
  ASSERT_TRUE(spooler.end_page_printer(printer));
  ASSERT_TRUE(spooler.end_doc_printer(printer)) << spooler.last_error();
  ASSERT_TRUE(spooler.close_printer(printer));
  EXPECT_THAT(spooled_since(before), ::testing::ElementsAre(ticket));
}

TEST_F(WinspoolOverCups, APrinterThatDoesNotExistIsAnInvalidPrinterName) {
  PrinterHandle printer = nullptr;
  ASSERT_FALSE(spooler.open_printer(u"corvela-no-existe", &printer));
  EXPECT_EQ(spooler.last_error(), kErrorInvalidPrinterName);
}

TEST_F(WinspoolOverCups, TheListNamesTheQueue) {
  std::uint32_t needed = 0;
  std::uint32_t returned = 0;
  spooler.enum_printers(kPrinterEnumLocal | kPrinterEnumConnections, 4, nullptr, 0, &needed, &returned);
  ASSERT_GT(needed, 0u);
  std::vector<std::byte> buffer(needed);
  ASSERT_TRUE(
      spooler.enum_printers(kPrinterEnumLocal | kPrinterEnumConnections, 4, buffer.data(), needed, &needed, &returned));
  std::vector<std::u16string> names;
  for (std::uint32_t i = 0; i < returned; ++i) {
    PrinterInfo4 record{};
    std::memcpy(&record, buffer.data() + i * sizeof record, sizeof record);
    names.emplace_back(record.pPrinterName);
  }
  EXPECT_THAT(names, ::testing::Contains(u"corvela-caja"));
}

// Without a default printer (the user's choice removed), asking for it fails with ERROR_FILE_NOT_FOUND.
TEST_F(WinspoolOverCups, NoDefaultPrinterIsFileNotFound) {
  HKEY windows = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", 0,
                          KEY_READ | KEY_WRITE, &windows),
            ERROR_SUCCESS);
  RegDeleteValueW(windows, L"Device");
  char16_t name[256];
  std::uint32_t size = std::size(name);
  const bool found = spooler.get_default_printer(name, &size);
  const std::uint32_t error = spooler.last_error();
  SetDefaultPrinterW(L"corvela-caja");
  RegCloseKey(windows);
  ASSERT_FALSE(found);
  EXPECT_EQ(error, kErrorFileNotFound);
}

}  // namespace
}  // namespace corvela::platform
