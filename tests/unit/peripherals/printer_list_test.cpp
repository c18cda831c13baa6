/*
 * Drives list_system_printers with a fake spooler and checks the names returned, the error texts
 * and the exact calls made. Listing takes two calls: one without a buffer to learn the size, then
 * one with a buffer to read the records. Each case sets up the fake's answers before the listing,
 * and the fake's call log shows the sizes asked for.
 */
#include "peripherals/printer_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "spooler_fake.h"

namespace corvela::peripherals {
namespace {

using test::FakeSpooler;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Names = std::vector<std::optional<std::u16string>>;

// An empty message means the listing must succeed, even when names is empty too, so the two kinds
// of outcome cannot be confused.
struct Case {
  std::string label;
  std::function<void(FakeSpooler&)> setup;
  std::vector<std::string> names;  // when the list is expected
  std::string message;             // when a rejection is expected
};

TEST(PrinterList, SizesReadsTrimsSortsAndDeduplicates) {
  const std::vector<Case> cases{
      {"no printers: the size query reports 0 bytes", [](FakeSpooler& s) { s.enum_sizing_succeeds = true; }, {}, ""},
      {"size query fails with another error and needs 0 bytes: empty list",
       [](FakeSpooler& s) {
         s.enum_sizing_error = 1722;
         s.listed = {u"Caja"};
         // The same error 1722 gives an empty list when no bytes are needed and a rejection when
         // some are, as the next case shows. The printer is listed to prove that it is not read
         // here.
         s.enum_sizing_needed = 0;
       },
       {},
       ""},
      {"size query fails with another error and needs bytes",
       [](FakeSpooler& s) {
         s.enum_sizing_error = 1722;
         s.listed = {u"Caja"};
       },
       {},
       "No se pudo consultar el tamaño de lista de impresoras Windows (Win32 error 1722)."},
      {"second call fails",
       [](FakeSpooler& s) {
         s.listed = {u"Caja"};
         // Only the reading call fails, so the message differs from that of a failed sizing call.
         s.enum_error = 5;
       },
       {},
       "No se pudieron enumerar las impresoras de Windows (Win32 error 5)."},
      {"names sorted by their UTF-8 bytes, upper case before lower case",
       [](FakeSpooler& s) { s.listed = {u"caja", u"Zebra", u"\u00C9pson", u"Barra", u"zeta"}; },
       {"Barra", "Zebra", "caja", "zeta", "\u00C9pson"},
       ""},
      {"trimmed, blank and empty names left out, a name listed twice appears once",
       [](FakeSpooler& s) { s.listed = {u"  Cocina \t", u"   ", u"", std::nullopt, u"Cocina", u"\u00A0Barra\u2028"}; },
       {"Barra", "Cocina"},
       ""},
      {"unpaired surrogates become U+FFFD",
       [](FakeSpooler& s) { s.listed = {std::u16string(u"Caja") + char16_t(0xDBFF)}; },
       {"Caja\uFFFD"},
       ""},
      {"a sizing call that succeeds with a size goes on",
       [](FakeSpooler& s) {
         s.enum_sizing_succeeds = true;
         s.listed = {u"Caja"};
       },
       {"Caja"},
       ""},
      {"a count beyond the records reserved reads only those records (the sanitizers watch the buffer's end)",
       [](FakeSpooler& s) {
         s.listed = {std::nullopt, std::nullopt};
         // Two records take 2 * 24 = 48 bytes, so trusting a count of 1000 would read far past the
         // buffer. The names are null to keep the list empty.
         s.enum_returned = 1000;
       },
       {},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new fake for each case keeps one setup from leaking into the next.
    FakeSpooler spooler;
    c.setup(spooler);
    const auto list = list_system_printers(spooler);
    if (c.message.empty()) {
      ASSERT_TRUE(list.has_value()) << list.error();
      EXPECT_THAT(*list, ElementsAreArray(c.names));
    } else {
      ASSERT_FALSE(list.has_value());
      EXPECT_EQ(list.error(), c.message);
    }
  }
}

TEST(PrinterList, AsksForLocalAndConnectedPrintersAtLevel4InWholeAlignedRecords) {
  FakeSpooler spooler;
  spooler.listed = {u"Caja", u"Cocina"};  // 2 records of 24 bytes + 10 + 14 bytes of text = 72 bytes
  ASSERT_TRUE(list_system_printers(spooler).has_value());
  // Flags 6 combine local printers (2) and connections (4). The 72 bytes are exactly three records
  // of 24, so nothing is added.
  EXPECT_THAT(spooler.calls, ElementsAre("enum(6,4,null,0)", "enum(6,4,buffer,72)"));

  FakeSpooler odd;
  // The buffer is made of whole records to be aligned for them, so 34 bytes are rounded up to 2 *
  // 24 = 48. Rounding down to 24 would leave no room for the name.
  odd.listed = {u"Caja"};  // 24 + 10 = 34 bytes: two whole records
  ASSERT_TRUE(list_system_printers(odd).has_value());
  EXPECT_THAT(odd.calls, ElementsAre("enum(6,4,null,0)", "enum(6,4,buffer,48)"));
}

}  // namespace
}  // namespace corvela::peripherals
