#pragma once
// Turning a scale's reply into one reading: the first number of the frame, the unit named after it, the
// motion mark, and the cleaned text. Scales of different makes are read alike; nothing checks the shape of
// any one protocol.

#include <string>
#include <string_view>

#include "peripherals/messages.h"
#include "peripherals/scale_reading.h"

namespace corvela::peripherals {

using messages::kScaleBadNumber;
using messages::kScaleNoDigits;
using messages::kScaleNoNumber;
using messages::kScaleNoReply;

// Never fails: a reply without a usable weight is a reading with `ok` false and one of the texts above.
// The text is UTF-8 (the command has already replaced invalid bytes with U+FFFD).
ScaleReading parse_scale_frame(std::string_view text);

// The number's text with every white-space character dropped and every comma turned into a point.
std::string normalize_scale_number(std::string_view text);

}  // namespace corvela::peripherals
