// Scale frames: any reply gives one reading, good or with one of the fixed texts, and never a good reading
// whose weight the page could not be given.

#include <cmath>

#include "fuzz_check.h"
#include "peripherals/scale_frame.h"
#include "text/utf8.h"

using namespace corvela;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const peripherals::ScaleReading reading = peripherals::parse_scale_frame(text);
  if (reading.ok) {
    FUZZ_CHECK(!reading.error.has_value(), "good reading with an error");
    FUZZ_CHECK(std::isfinite(reading.weightKg) && !(reading.weightKg < 0.0), "good reading weighs %g",
               reading.weightKg);
    FUZZ_CHECK(reading.unit == "kg" || reading.unit == "g" || reading.unit == "lb", "unit %s",
               fuzz::escaped(reading.unit).c_str());
    FUZZ_CHECK(!reading.raw.empty(), "good reading of no text");
  } else {
    FUZZ_CHECK(reading.error.has_value(), "failed reading without an error");
    const std::string_view error = *reading.error;
    FUZZ_CHECK(error == peripherals::kScaleNoReply || error == peripherals::kScaleNoNumber ||
                   error == peripherals::kScaleNoDigits || error == peripherals::kScaleBadNumber,
               "unexpected error %s", fuzz::escaped(error).c_str());
  }
  FUZZ_CHECK(reading.raw.size() <= text.size(), "raw text grew");
  FUZZ_CHECK(reading.raw.find('\0') == std::string::npos, "raw text keeps a NUL");

  // The parser hands it valid UTF-8 only (bytes kept as they are could join into white space otherwise).
  const std::string number = peripherals::normalize_scale_number(text::utf8_lossy(text));
  FUZZ_CHECK(number.find(',') == std::string::npos, "comma kept in %s", fuzz::escaped(number).c_str());
  FUZZ_CHECK(peripherals::normalize_scale_number(number) == number, "normalizing %s again changes it",
             fuzz::escaped(number).c_str());
  return 0;
}
