#pragma once
// The frame the window manager says it draws around a window, read afresh from the window system.

#include <optional>

#include <QtCore/QMargins>

class QWidget;

namespace corvela::framework::qt {

// The frame's widths in device pixels, as the window manager states them at this moment; nothing where the
// window system has no such statement (no window manager, a system that keeps the frame itself).
std::optional<QMargins> stated_frame_extents(const QWidget& widget);

}  // namespace corvela::framework::qt
