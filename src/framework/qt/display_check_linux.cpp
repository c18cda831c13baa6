/*
 * Tests on Linux whether Qt's platform and web engine can start, and turns fatal signals during
 * the start into one line and status 101. The two checks return an error text naming what could
 * not be opened or found. State lives in file-level variables: the probe connection, kept between
 * check_display and release_display_probe, and the guard's line, which the signal handler reads.
 */
#include <signal.h>
#include <unistd.h>

#include <xcb/xcb.h>
#include <cstring>

#include <algorithm>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>

#include "framework/qt/display_check.h"

namespace corvela::framework::qt {

namespace {

// Qt reads QT_QPA_PLATFORM as "name[:options]" entries separated by ';', tried in order.
QStringList platform_candidates() {
  // For example, "wayland-egl; xcb:opt" gives "wayland-egl" and "xcb". An unset variable, or one
  // with nothing but separators and blanks, falls back to "xcb".
  const QString value = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
  QStringList names;
  for (const QString& entry : value.split(u';', Qt::SkipEmptyParts)) {
    names << entry.section(u':', 0, 0).trimmed();
  }
  names.removeAll(QString());
  if (names.isEmpty()) names << QStringLiteral("xcb");
  return names;
}

// The name maps straight to a file: "xcb" is looked up as platforms/libqxcb.so under Qt's plugin
// path.
bool plugin_present(const QString& name) {
  const QDir dir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
  return QFileInfo::exists(dir.filePath(QStringLiteral("libq%1.so").arg(name)));
}

// Owned here; null while no probe is open.
xcb_connection_t* probe = nullptr;

// Opens a connection to the X server named by DISPLAY, kept until release_display_probe().
bool x_display_opens() {
  if (qgetenv("DISPLAY").isEmpty()) return false;
  // xcb_connect reports failure through the connection's error state, and even a failed connection
  // must be disconnected to free it.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool ok = connection != nullptr && xcb_connection_has_error(connection) == 0;
  if (ok) {
    // An earlier probe is closed after the new connection is open, so a server they share keeps a
    // client throughout.
    release_display_probe();
    probe = connection;
  } else if (connection != nullptr) {
    xcb_disconnect(connection);
  }
  return ok;
}

// Tests that the socket's path exists, without connecting. A relative name is resolved under
// XDG_RUNTIME_DIR, so "wayland-0" with /run/user/1000 gives /run/user/1000/wayland-0; an absolute
// one is used as it stands.
bool wayland_display_opens() {
  QString name = QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY"));
  if (name.isEmpty()) name = QStringLiteral("wayland-0");
  if (!QDir::isAbsolutePath(name)) {
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (runtime.isEmpty()) return false;
    name = runtime + u'/' + name;
  }
  return QFileInfo::exists(name);
}

// The line the guard writes; filled before the guard is armed, read only by the handler.
char guard_line[512];
std::size_t guard_line_size = 0;

void engine_stopped(int) {
  // Only async-signal-safe calls here.
  ssize_t written = write(STDERR_FILENO, guard_line, guard_line_size);
  (void)written;
  // Leaves without running exit handlers or static destructors, which are not allowed in a signal
  // handler.
  _exit(101);
}

}  // namespace

void guard_engine_start(bool on, const std::string& line) {
  struct sigaction action{};
  sigemptyset(&action.sa_mask);
  if (on) {
    // Cuts the line to 511 bytes, so the newline still fits into the 512-byte buffer. The size
    // counts that newline and there is no terminating zero, as write takes a length.
    guard_line_size = std::min(line.size(), sizeof guard_line - 1);
    std::memcpy(guard_line, line.data(), guard_line_size);
    guard_line[guard_line_size++] = '\n';
    action.sa_handler = engine_stopped;
  } else {
    // Turning the guard off sets the default action, not a handler that was installed before it.
    action.sa_handler = SIG_DFL;
  }
  sigaction(SIGTRAP, &action, nullptr);
  sigaction(SIGABRT, &action, nullptr);
}

// Can be called repeatedly, since the pointer is cleared after the disconnect.
void release_display_probe() {
  if (probe != nullptr) xcb_disconnect(probe);
  probe = nullptr;
}

Status check_display() {
  QStringList tried;
  for (const QString& name : platform_candidates()) {
    tried << name;
    // A candidate without its plugin is skipped but stays in tried, so the error lists it too.
    if (!plugin_present(name)) continue;
    if (name == QStringLiteral("xcb")) {
      if (x_display_opens()) return {};
    } else if (name.startsWith(QStringLiteral("wayland"))) {
      // The prefix test also covers names such as "wayland-egl".
      if (wayland_display_opens()) return {};
    } else {
      return {};  // offscreen, vnc, eglfs, ...: nothing to connect to beforehand
    }
  }
  const QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
  // Both values go into one arg call, so a "%2" inside DISPLAY is not taken for a placeholder.
  // With QT_QPA_PLATFORM unset and DISPLAY empty, the text ends in (DISPLAY="", plataforma xcb).
  return std::unexpected(QStringLiteral("no se pudo abrir la pantalla (DISPLAY=\"%1\", plataforma %2)")
                             .arg(display, tried.join(u';'))
                             .toStdString());
}

Status check_web_engine() {
  // The environment variable replaces Qt's library path completely; if it names a bad file, the
  // default is not tried.
  QString process = QString::fromLocal8Bit(qgetenv("QTWEBENGINEPROCESS_PATH"));
  if (process.isEmpty()) {
    process = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
  }
  if (!QFileInfo(process).isExecutable()) {
    return std::unexpected(QStringLiteral("no se puede iniciar el motor web: falta %1")
                               .arg(QDir::toNativeSeparators(process))
                               .toStdString());
  }
  QString resources = QString::fromLocal8Bit(qgetenv("QTWEBENGINE_RESOURCES_PATH"));
  if (resources.isEmpty()) resources = QLibraryInfo::path(QLibraryInfo::DataPath) + QStringLiteral("/resources");
  const QString pak = resources + QStringLiteral("/qtwebengine_resources.pak");
  if (!QFileInfo::exists(pak)) {
    return std::unexpected(
        QStringLiteral("no se puede iniciar el motor web: falta %1").arg(QDir::toNativeSeparators(pak)).toStdString());
  }
  // The engine refuses to run its sandbox as root and ends the whole process when its first page starts;
  // the same rule, checked here, ends the start with a clear line instead.
  const bool sandbox_off = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
                           qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox");
  // Root passes if the variable is set to any value, even an empty one, or if the Chromium flags
  // contain --no-sandbox.
  if (geteuid() == 0 && !sandbox_off) {
    return std::unexpected(std::string(
        "no se puede iniciar el motor web: como root necesita QTWEBENGINE_DISABLE_SANDBOX=1 (sin aislamiento)"));
  }
  return {};
}

}  // namespace corvela::framework::qt
