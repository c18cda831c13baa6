#pragma once
// list_system_printers: the names of the printers the system spooler knows, for the spooler mode.

#include <expected>
#include <string>
#include <vector>

#include "platform/spooler.h"

namespace corvela::peripherals {

// Local and connected printers, trimmed of Unicode white space, without empty names or repeats, in
// ascending order of their UTF-8 bytes.
std::expected<std::vector<std::string>, std::string> list_system_printers(
    platform::Spooler& spooler = platform::system_spooler());

}  // namespace corvela::peripherals
