#include "framework/qt/frame_extents.h"

namespace corvela::framework::qt {

// Windows keeps the frame itself and Qt reads it from there without lag.
std::optional<QMargins> stated_frame_extents(const QWidget&) { return std::nullopt; }

}  // namespace corvela::framework::qt
