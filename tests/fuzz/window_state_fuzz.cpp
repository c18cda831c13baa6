// The window-state file: whatever parses is written in the file form, which parses to the same table and
// is written again byte for byte.

#include "fuzz_check.h"
#include "services/window_state.h"

using namespace corvela;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto table = services::parse_window_state(fuzz::as_text(data, size));
  if (!table) {
    FUZZ_CHECK(!table.error().empty(), "refusal without a reason");
    return 0;
  }
  const std::string written = services::encode_window_state(*table);
  const auto again = services::parse_window_state(written);
  FUZZ_CHECK(again.has_value(), "written form %s refused: %s", fuzz::escaped(written).c_str(), again.error().c_str());
  FUZZ_CHECK(*again == *table, "written form %s reads as another table", fuzz::escaped(written).c_str());
  FUZZ_CHECK(services::encode_window_state(*again) == written, "written form %s is written otherwise",
             fuzz::escaped(written).c_str());
  return 0;
}
