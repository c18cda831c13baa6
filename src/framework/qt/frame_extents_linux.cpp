#include "framework/qt/frame_extents.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

namespace corvela::framework::qt {

namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

}  // namespace

// _NET_FRAME_EXTENTS (EWMH): left, right, top, bottom. Qt's own frame margins are measured from the frame
// window and can lag a window manager that is re-framing the window, as when it drops the border to maximize.
std::optional<QMargins> stated_frame_extents(const QWidget& widget) {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  const WId id = widget.internalWinId();
  if (x11 == nullptr || id == 0) return std::nullopt;
  xcb_connection_t* connection = x11->connection();
  static constexpr char kName[] = "_NET_FRAME_EXTENTS";
  std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(kName)), kName), nullptr));
  if (!atom || atom->atom == XCB_ATOM_NONE) return std::nullopt;
  std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, static_cast<xcb_window_t>(id), atom->atom, XCB_ATOM_CARDINAL, 0, 4),
      nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) return std::nullopt;
  const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  return QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]), static_cast<int>(value[1]),
                  static_cast<int>(value[3]));
}

}  // namespace corvela::framework::qt
