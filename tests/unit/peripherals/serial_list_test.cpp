/*
 * Checks how a detected port becomes a list entry and how an entry is written as JSON.
 */
#include "peripherals/serial_list.h"

#include <gtest/gtest.h>

namespace corvela::peripherals {
namespace {

using platform::UnknownPortKind;
using platform::UsbPortDetails;

TEST(SerialPortEntry, OnlyUsbCarriesItsTexts) {
  // Of the USB details only manufacturer and product reach the entry; the two numbers and "S1" are
  // dropped.
  EXPECT_EQ(to_serial_port_entry({"COM3", UsbPortDetails{1, 2, "S1", "Prolific", "USB-Serial"}}),
            (SerialPortEntry{"COM3", "USB", "Prolific", "USB-Serial"}));
  EXPECT_EQ(to_serial_port_entry({"COM1", UnknownPortKind{}}), (SerialPortEntry{"COM1", "Serial", {}, {}}));
  EXPECT_EQ(encode_serial_port_entry({"COM\"4\"", "USB", "Ac\u00e9", std::nullopt}),
            R"({"name":"COM\"4\"","portType":"USB","manufacturer":"Acé","product":null})");
}

}  // namespace
}  // namespace corvela::peripherals
