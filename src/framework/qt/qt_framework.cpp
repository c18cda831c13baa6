#include "framework/qt/qt_framework.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibrary>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTimer>
#include <QtGlobal>

#include "framework/qt/display_check.h"
#include "framework/qt/qt_window_system.h"
#include "framework/qt/tray_qt.h"
#include "framework/qt/web_engine.h"

// Qt Gui's own setter of the context that every GL context shares with (no public header declares it).
// NOLINTNEXTLINE(misc-use-internal-linkage): Qt's symbol, declared here, defined in Qt Gui.
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace corvela::framework::qt {

namespace {

// Until the event loop runs, Qt's fatal errors (a platform plugin that cannot start, ...) would end the
// process with an abort; they end the start with one line and status 101 instead.
bool loop_started = false;
std::string start_failure_prefix;
QtMessageHandler previous_handler = nullptr;

void start_message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && !loop_started) {
    const QString first = message.section(u'\n', 0, 0).trimmed();
    std::fprintf(stderr, "%s%s\n", start_failure_prefix.c_str(), first.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(101);
  }
  if (previous_handler != nullptr) previous_handler(type, context, message);
}

// The engine module sits beside the program in the build folder, and in the program's own library folder
// once installed. Never unloaded: its windows and replies live until the process ends.
Result<const WebEngine*> load_web_engine() {
  const QDir here(QCoreApplication::applicationDirPath());
  const QString name = QString::fromLatin1(kWebEngineModule);
  QString path = here.filePath(name);
  if (!QFileInfo::exists(path))
    path = QDir::cleanPath(here.filePath(QStringLiteral(CORVELA_WEB_ENGINE_MODULE_DIR "/") + name));
  QLibrary module(path);
  module.setLoadHints(QLibrary::PreventUnloadHint);
  const auto entry = reinterpret_cast<WebEngineEntry>(module.resolve(kWebEngineEntry));
  if (entry == nullptr) {
    return std::unexpected(
        QStringLiteral("no se puede iniciar el motor web: %1").arg(module.errorString()).toStdString());
  }
  return entry();
}

}  // namespace

std::expected<int, std::string> run_application(Builder& builder, const manifest::Manifest& manifest) {
  QtWindowSystem system;
  return builder.run(manifest, system);
}

QtWindowSystem::QtWindowSystem() { argv_[0] = arg0_.data(); }

QtWindowSystem::~QtWindowSystem() { shutdown(); }

void QtWindowSystem::report_start_failures_with(std::string prefix) { start_failure_prefix = std::move(prefix); }

Status QtWindowSystem::start(const manifest::Manifest& manifest) {
  if (Status display = check_display(); !display) return display;

  // The program writes nothing of its own on standard error but its failure lines, and lets Qt and the
  // engine keep their reports to themselves (the engine tells its GL set-up at every start): only
  // warnings and worse pass, and nothing of the pages' consoles ("js"), which are the pages' own.
  // QT_LOGGING_RULES still overrides this for a developer.
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\njs=false"));
  previous_handler = qInstallMessageHandler(start_message_handler);
  QCoreApplication::setApplicationName(QString::fromStdString(manifest.identity.product_name));
  QCoreApplication::setApplicationVersion(QString::fromStdString(manifest.identity.version_text));
  {
    std::lock_guard lock(post_mutex_);
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  release_display_probe();
  // Closing the last window hides it to the tray; only an exit request ends the loop.
  app_->setQuitOnLastWindowClosed(false);
  return {};
}

Status QtWindowSystem::start_web_engine(const manifest::Manifest& manifest) {
  if (Status engine = check_web_engine(); !engine) return engine;
  guard_engine_start(true, start_failure_prefix + "el motor web se detuvo durante el inicio");
  // The context the engine shares its GL resources with; made here since the application was built without.
  share_context_ = std::make_unique<QOpenGLContext>();
  share_context_->setFormat(QSurfaceFormat::defaultFormat());
  share_context_->create();
  qt_gl_set_global_share_context(share_context_.get());
  auto loaded = load_web_engine();
  if (!loaded) return std::unexpected(loaded.error());
  engine_ = *loaded;
  if (Status started = engine_->start(manifest); !started) return started;

  // The window's icon (and the tray's) is the manifest's PNG, compiled in as a resource.
  const std::string& icon_file = manifest.window_icon.file;
  const QIcon icon(QStringLiteral(":/icons/%1").arg(QString::fromStdString(icon_file)));
  if (icon.isNull()) {
    const std::string text =
        manifest::icon_load_warning(manifest.window_icon, "no icon " + icon_file + " in the resources");
    qWarning("%s", text.c_str());
  } else {
    QApplication::setWindowIcon(icon);
  }
  return {};
}

int QtWindowSystem::exec(std::function<void()> ready) {
  QTimer::singleShot(0, app_.get(), [ready = std::move(ready)] {
    loop_started = true;
    ready();
  });
  return app_->exec();
}

void QtWindowSystem::quit(int status) {
  if (app_) app_->exit(status);
}

void QtWindowSystem::post(std::function<void()> task) {
  std::lock_guard lock(post_mutex_);
  if (app_) QMetaObject::invokeMethod(app_.get(), std::move(task), Qt::QueuedConnection);
}

Result<std::shared_ptr<Window>> QtWindowSystem::create_window(const manifest::Manifest& manifest,
                                                              std::string_view label, WindowHooks hooks) {
  if (engine_ == nullptr) return std::unexpected(std::string("the web engine has not started"));
  return engine_->create_window(manifest, label, std::move(hooks), [] { guard_engine_start(false); });
}

Result<std::shared_ptr<TrayIcon>> QtWindowSystem::create_tray(TraySettings settings) {
  return qt::create_tray(std::move(settings));
}

void QtWindowSystem::shutdown() {
  guard_engine_start(false);
  if (!app_) return;
  if (engine_ == nullptr) {
    // A start that ends before its engine (a second start handing over, a failed start) showed nothing
    // and ends the process next; the platform's teardown would only reload the font configuration to
    // free it, which costs that start a good part of its run.
    std::lock_guard lock(post_mutex_);
    (void)app_.release();
    return;
  }
  engine_->shutdown();
  engine_ = nullptr;
  release_trays();
  qt_gl_set_global_share_context(nullptr);
  share_context_.reset();
  std::lock_guard lock(post_mutex_);
  app_.reset();
}

std::string QtWindowSystem::framework_version() const { return qVersion(); }

}  // namespace corvela::framework::qt
