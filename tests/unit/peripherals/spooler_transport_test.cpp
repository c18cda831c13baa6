/*
 * Drives print_raw_spooler with a scripted FakeSpooler and checks its result, the exact sequence
 * of Win32 calls and the bytes that arrive. Each table row adjusts a new fake, runs one job and
 * compares the recorded calls with its own list. The lists also fix the cleanup: after a
 * successful open the last call is close, and a document that was started is ended even when a
 * later step fails. Further tests cover a payload larger than one write can count and the
 * conversion between UTF-8 and UTF-16.
 */
#include "peripherals/spooler_transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "spooler_fake.h"
#include "support/system_probe.h"

namespace corvela::peripherals {
namespace {

using test::FakeSpooler;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Fills the buffer with 1, 2, 3 and so on, wrapping to 0 after 255, so a chunk that is lost,
// repeated or out of order changes the comparison.
std::vector<std::uint8_t> payload(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
  return bytes;
}

// Level 1, the document name, no output file and the RAW datatype, under which the spooler passes
// the bytes on unrendered. The fake appends a mark when the handle is not the one it gave out, so
// an exact match proves the handle too.
const std::string kStartDoc = "startdoc(1,Corvela Up+ Ticket,null,RAW)";

struct Case {
  std::string label;
  std::function<void(FakeSpooler&)> setup;
  // Absent, empty and blank all select the default printer; other names are trimmed before
  // opening.
  std::optional<std::string> printer_name;
  std::size_t size;
  std::string outcome;  // the printer used, or the message
  bool ok;
  // The complete list in order: an extra, missing or moved call fails the row.
  std::vector<std::string> calls;
};

TEST(SpoolerTransport, FollowsEveryBranchOfTheJob) {
  // Leaves the fake as constructed, with "Predeterminada" as default printer and "Caja 1" also
  // known.
  const auto none = [](FakeSpooler&) {};
  const std::vector<std::string> job23{"open(Caja 1)", kStartDoc, "startpage", "write(23)",
                                       "endpage",      "enddoc",  "close"};
  // The name is fetched in two calls, first for the size and then with a buffer. "Predeterminada"
  // has 14 letters, so with its NUL the second call gets 15.
  const std::vector<std::string> default_job{"default(sizing)", "default(15)", "open(Predeterminada)",
                                             kStartDoc,         "startpage",   "write(23)",
                                             "endpage",         "enddoc",      "close"};
  const std::vector<Case> cases{
      {"named printer", none, "Caja 1", 23, "Caja 1", true, job23},
      {"blanks around the name are trimmed", none, " \t Caja 1\u00A0\n", 23, "Caja 1", true, job23},
      {"absent name: the default printer", none, std::nullopt, 23, "Predeterminada", true, default_job},
      {"empty name: the default printer", none, "", 23, "Predeterminada", true, default_job},
      {"blank name: the default printer", none, " \u3000 ", 23, "Predeterminada", true, default_job},
      {"default name ending in spaces",
       [](FakeSpooler& s) { s.default_text = std::u16string(u"Caja 1   ") + u'\0'; },
       std::nullopt,
       23,
       "Caja 1",
       true,
       {"default(sizing)", "default(11)", "open(Caja 1)", kStartDoc, "startpage", "write(23)", "endpage", "enddoc",
        "close"}},
      {"default name read up to its first NUL",
       [](FakeSpooler& s) { s.default_text = std::u16string(u"Caja 1") + u'\0' + u"basura"; },
       std::nullopt,
       23,
       "Caja 1",
       true,
       {"default(sizing)", "default(14)", "open(Caja 1)", kStartDoc, "startpage", "write(23)", "endpage", "enddoc",
        "close"}},
      {"default buffer without any NUL is read whole",
       [](FakeSpooler& s) {
         s.default_text = u"Caja 1";
         // Room for the six letters and no terminator, so reading has to stop at the end of the
         // buffer and not look for a NUL.
         s.sizing_size = 6;
       },
       std::nullopt,
       23,
       "Caja 1",
       true,
       {"default(sizing)", "default(6)", "open(Caja 1)", kStartDoc, "startpage", "write(23)", "endpage", "enddoc",
        "close"}},
      {"default name with an unpaired surrogate",
       [](FakeSpooler& s) {
         s.default_text = std::u16string(u"Caja") + char16_t(0xD800) + u'\0';
         // The lone surrogate becomes U+FFFD on the way through UTF-8, and that converted name is
         // the one opened, so the fake must know it.
         s.printers.insert(u"Caja\uFFFD");
       },
       std::nullopt,
       0,
       "Caja\uFFFD",
       true,
       {"default(sizing)", "default(7)", "open(Caja\uFFFD)", kStartDoc, "startpage", "endpage", "enddoc", "close"}},
      {"sizing call that succeeds with a size goes on", [](FakeSpooler& s) { s.sizing_succeeds = true; }, std::nullopt,
       23, "Predeterminada", true, default_job},
      {"no default printer: sizing succeeds with size 0",
       [](FakeSpooler& s) {
         s.sizing_succeeds = true;
         // A call that succeeds sets no error, so this message carries no Win32 number, unlike the
         // rows below where sizing fails.
         s.sizing_size = 0;
       },
       std::nullopt,
       23,
       "No hay impresora predeterminada configurada en Windows.",
       false,
       {"default(sizing)"}},
      {"no default printer: sizing fails with another error",
       [](FakeSpooler& s) { s.sizing_error = platform::kErrorFileNotFound; },
       std::nullopt,
       23,
       "No hay impresora predeterminada configurada en Windows (Win32 error 2).",
       false,
       {"default(sizing)"}},
      {"sizing fails with 122 but reports size 0",
       [](FakeSpooler& s) { s.sizing_size = 0; },
       std::nullopt,
       23,
       "No hay impresora predeterminada configurada en Windows (Win32 error 122).",
       false,
       {"default(sizing)"}},
      {"second default call fails",
       [](FakeSpooler& s) { s.default_error = 1722; },
       std::nullopt,
       23,
       "No se pudo obtener la impresora predeterminada de Windows (Win32 error 1722).",
       false,
       {"default(sizing)", "default(15)"}},
      {"default name blank after trimming",
       [](FakeSpooler& s) { s.default_text = std::u16string(u" \u2003 ") + u'\0'; },
       "  ",
       23,
       "La impresora predeterminada de Windows está vacía.",
       false,
       {"default(sizing)", "default(5)"}},
      {"unknown printer",
       none,
       "No existe",
       23,
       "No se pudo abrir la impresora 'No existe' en Windows (Win32 error 1801).",
       false,
       {"open(No existe)"}},
      {"open answers a null handle",
       [](FakeSpooler& s) {
         s.open_gives_null_handle = true;
         // The fake reports success and leaves the last error alone, so the number is planted
         // here. A null handle counts as a failed open, and there is nothing to close.
         s.last = 6;
       },
       "Caja 1",
       23,
       "No se pudo abrir la impresora 'Caja 1' en Windows (Win32 error 6).",
       false,
       {"open(Caja 1)"}},
      {"document cannot be started",
       [](FakeSpooler& s) { s.start_doc_error = 5; },
       "Caja 1",
       23,
       "StartDocPrinterW falló para 'Caja 1' (Win32 error 5).",
       false,
       {"open(Caja 1)", kStartDoc, "close"}},
      {"page cannot be started: its error, not the one of ending the document",
       [](FakeSpooler& s) {
         s.start_page_error = 21;
         // Ending the document fails as well and overwrites the last error with 3003. The message
         // must still say 21, so the number has to be read before cleanup.
         s.end_doc_error = 3003;
       },
       "Caja 1",
       23,
       "StartPagePrinter falló para 'Caja 1' (Win32 error 21).",
       false,
       {"open(Caja 1)", kStartDoc, "startpage", "enddoc", "close"}},
      {"partial writes continue from the next unwritten byte",
       [](FakeSpooler& s) { s.write_limits = {10, 5}; },
       "Caja 1",
       23,
       "Caja 1",
       true,
       {"open(Caja 1)", kStartDoc, "startpage", "write(23)", "write(13)", "write(8)", "endpage", "enddoc", "close"}},
      {"a write that fails after some bytes",
       [](FakeSpooler& s) {
         s.write_limits = {10};
         // Index 1 is the second write. The first takes 10 of 23 bytes, the second is asked for
         // the other 13 and fails, hence "tras 10 bytes". Error 29 must survive the two cleanup
         // calls, which both set 3003.
         s.failing_write = 1;
         s.write_error = 29;
         s.end_page_error = 3003;
         s.end_doc_error = 3003;
       },
       "Caja 1",
       23,
       "WritePrinter falló para 'Caja 1' tras 10 bytes (Win32 error 29).",
       false,
       {"open(Caja 1)", kStartDoc, "startpage", "write(23)", "write(13)", "endpage", "enddoc", "close"}},
      {"a write that accepts zero bytes",
       [](FakeSpooler& s) { s.write_limits = {10, 0}; },
       "Caja 1",
       23,
       "WritePrinter no pudo escribir más bytes en 'Caja 1' tras 10 de 23 bytes.",
       false,
       {"open(Caja 1)", kStartDoc, "startpage", "write(23)", "write(13)", "endpage", "enddoc", "close"}},
      {"ending the page fails", [](FakeSpooler& s) { s.end_page_error = 3003; }, "Caja 1", 23,
       "Error cerrando trabajo de impresión en 'Caja 1' (Win32 error 3003).", false, job23},
      {"ending the document fails", [](FakeSpooler& s) { s.end_doc_error = 1905; }, "Caja 1", 23,
       "Error cerrando trabajo de impresión en 'Caja 1' (Win32 error 1905).", false, job23},
      {"both fail: the number read after both calls",
       [](FakeSpooler& s) {
         s.end_page_error = 3003;
         // The document is ended even though ending the page failed, and the number is read only
         // after both calls, so 1905 replaces 3003.
         s.end_doc_error = 1905;
       },
       "Caja 1", 23, "Error cerrando trabajo de impresión en 'Caja 1' (Win32 error 1905).", false, job23},
      {"empty payload: a document and a page without any write",
       none,
       "Caja 1",
       0,
       "Caja 1",
       true,
       {"open(Caja 1)", kStartDoc, "startpage", "endpage", "enddoc", "close"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // New for each row, because the calls, the bytes, the last error and the write index pile up
    // inside it.
    FakeSpooler spooler;
    c.setup(spooler);
    const auto bytes = payload(c.size);
    const auto result = print_raw_spooler(c.printer_name, bytes, spooler);
    // Must stop the test on a mismatch: the next line reads the value or the error according to
    // c.ok, and the wrong one is not there.
    ASSERT_EQ(result.has_value(), c.ok) << (result ? *result : result.error());
    EXPECT_EQ(c.ok ? *result : result.error(), c.outcome);
    EXPECT_THAT(spooler.calls, ElementsAreArray(c.calls));
    // A failed job may have delivered part of the payload, so the bytes are compared for
    // successful rows only.
    if (c.ok) {
      EXPECT_EQ(spooler.received, bytes);
    }
  }
}

// A payload beyond 4 GiB goes in counts of at most 2^32 - 1; the memory is reserved, never touched.
TEST(SpoolerTransport, SplitsPayloadsBeyondTheLargestWriteCount) {
  // 4294967301 bytes: the first write takes 4294967295, the largest 32-bit count, and leaves 6 for
  // the second.
  const std::size_t size = (std::size_t{1} << 32) + 5;
  const void* memory = test::reserve_address_space(size);
  if (memory == nullptr) {
    GTEST_SKIP() << "cannot reserve 4 GiB of address space";
  }
  FakeSpooler spooler;
  // Recording would read the reserved memory and copy more than 4 GiB.
  spooler.record_bytes = false;
  const auto result = print_raw_spooler(
      "Caja 1", std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(memory), size), spooler);
  // Released before the assertions, since a failing ASSERT returns at once and would leave the
  // range reserved.
  test::release_address_space(memory, size);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_THAT(spooler.calls, ElementsAre("open(Caja 1)", kStartDoc, "startpage", "write(4294967295)", "write(6)",
                                         "endpage", "enddoc", "close"));
}

TEST(SpoolerText, ConvertsBetweenUtf8AndUtf16) {
  // The symbol lies outside the 16-bit range: four UTF-8 bytes become the surrogate pair D83D
  // DDA8.
  EXPECT_EQ(to_spooler_text("Caja ñ \xF0\x9F\x96\xA8"), u"Caja ñ \U0001F5A8");
  EXPECT_EQ(from_spooler_text(u"Caja ñ \U0001F5A8"), "Caja ñ \xF0\x9F\x96\xA8");
  // A low surrogate without its high half. The array has no NUL, so its length is passed
  // explicitly; only the bad unit is replaced and its neighbours stay.
  const char16_t lone[] = {u'a', char16_t(0xDC00), u'b'};
  EXPECT_EQ(from_spooler_text(std::u16string_view(lone, 3)),
            "a\uFFFD"
            "b");
}

}  // namespace
}  // namespace corvela::peripherals
