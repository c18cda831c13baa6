#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

#include "framework/qt/display_check.h"

namespace corvela::framework::qt {

// A Windows session always has its desktop; there is nothing to connect to beforehand.
Status check_display() { return {}; }
void release_display_probe() {}
// The engine's fatal stops end the process through its own crash path on Windows; nothing to guard here.
void guard_engine_start(bool, const std::string&) {}

Status check_web_engine() {
  QString process = QString::fromLocal8Bit(qgetenv("QTWEBENGINEPROCESS_PATH"));
  if (process.isEmpty()) {
    process = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess.exe");
  }
  if (!QFileInfo::exists(process)) {
    return std::unexpected(QStringLiteral("no se puede iniciar el motor web: falta %1")
                               .arg(QDir::toNativeSeparators(process))
                               .toStdString());
  }
  return {};
}

}  // namespace corvela::framework::qt
