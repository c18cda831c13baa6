#include "framework/qt/qt_framework.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineProfile>
#include <QtGlobal>

#include "framework/page_call.h"
#include "framework/qt/display_check.h"
#include "framework/qt/qt_window_system.h"
#include "framework/qt/scheme_handler.h"
#include "framework/qt/tray_qt.h"
#include "framework/qt/window_adapter.h"
#include "framework/qt/window_widget.h"

namespace corvela::framework::qt {

namespace {

// The profile's name: a named profile keeps its storage on disk (Qt's default profile is off the record).
constexpr char kProfileName[] = "ruzudev";

Result<QString> read_resource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::unexpected("missing resource " + path.toStdString());
  return QString::fromUtf8(file.readAll());
}

// The per-user folder of the application under a standard location ($XDG_DATA_HOME, $XDG_CACHE_HOME).
QString user_folder(QStandardPaths::StandardLocation location, const std::string& identifier) {
  return QDir(QStandardPaths::writableLocation(location)).filePath(QString::fromStdString(identifier));
}

// Until the event loop runs, Qt's fatal errors (a platform plugin that cannot start, ...) would end the
// process with an abort; they end the start with one line and status 101 instead.
bool loop_started = false;
QtMessageHandler previous_handler = nullptr;

void start_message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && !loop_started) {
    const QString first = message.section(u'\n', 0, 0).trimmed();
    std::fprintf(stderr, "%.*s%s\n", static_cast<int>(kStartFailedMessage.size()), kStartFailedMessage.data(),
                 first.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(101);
  }
  if (previous_handler != nullptr) previous_handler(type, context, message);
}

}  // namespace

std::expected<int, std::string> run_application(Builder& builder, const manifest::Manifest& manifest) {
  QtWindowSystem system;
  return builder.run(manifest, system);
}

QtWindowSystem::QtWindowSystem() { argv_[0] = arg0_.data(); }

QtWindowSystem::~QtWindowSystem() { shutdown(); }

Status QtWindowSystem::start(const manifest::Manifest& manifest) {
  if (Status display = check_display(); !display) return display;
  if (Status engine = check_web_engine(); !engine) return engine;

  previous_handler = qInstallMessageHandler(start_message_handler);
  guard_engine_start(true, std::string(kStartFailedMessage) + "el motor web se detuvo durante el inicio");
  register_local_scheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setApplicationName(QString::fromStdString(manifest.identity.product_name));
  QCoreApplication::setApplicationVersion(QString::fromStdString(manifest.identity.version_text));
  {
    std::lock_guard lock(post_mutex_);
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  release_display_probe();
  // Closing the last window hides it to the tray; only an exit request ends the loop.
  app_->setQuitOnLastWindowClosed(false);
  zoom_guard_ = std::make_unique<ZoomGuard>();
  app_->installEventFilter(zoom_guard_.get());

  auto bridge_js = read_resource(QStringLiteral(":/corvela/bridge.js"));
  if (!bridge_js) return std::unexpected(bridge_js.error());
  invoke_key_ = make_invoke_key();
  bridge_script_ = *bridge_js;
  bridge_script_.replace(QStringLiteral("@INVOKE_KEY@"), QString::fromStdString(invoke_key_));
  bridge_script_.replace(QStringLiteral("@MAX_ARGS_BYTES@"), QString::number(kMaxArgsBytes));

  const std::string& identifier = manifest.identity.identifier;
  profile_ = new QWebEngineProfile(QString::fromLatin1(kProfileName));
  profile_->setPersistentStoragePath(
      QDir(user_folder(QStandardPaths::GenericDataLocation, identifier)).filePath(QStringLiteral("webview")));
  profile_->setCachePath(
      QDir(user_folder(QStandardPaths::GenericCacheLocation, identifier)).filePath(QStringLiteral("webview")));
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
  scheme_ = std::make_unique<LocalSchemeHandler>(manifest.assets);
  profile_->installUrlSchemeHandler(kLocalScheme, scheme_.get());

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
  const manifest::WindowSettings* settings = manifest::find_window(manifest, label);
  if (settings == nullptr) return std::unexpected("no window `" + std::string(label) + "` in the manifest");
  QWebEngineProfile* profile = profile_;
  if (settings->incognito) {
    // Qt's default profile is the one kept off the record; it needs the local scheme too.
    profile = QWebEngineProfile::defaultProfile();
    if (profile->urlSchemeHandler(kLocalScheme) == nullptr)
      profile->installUrlSchemeHandler(kLocalScheme, scheme_.get());
  }
  auto* window = new WindowWidget(*settings, profile, bridge_script_, invoke_key_, std::move(hooks),
                                  [] { guard_engine_start(false); });
  windows_.push_back(window);
  auto face = std::make_shared<WindowAdapter>(settings->label, window);
  window->set_face(face);
  return std::shared_ptr<Window>(face);
}

Result<std::shared_ptr<TrayIcon>> QtWindowSystem::create_tray(TraySettings settings) {
  return qt::create_tray(std::move(settings));
}

void QtWindowSystem::shutdown() {
  guard_engine_start(false);
  if (!app_) return;
  for (WindowWidget* window : windows_) window->drain_page();
  // Pages before their profile, the profile before the application.
  for (WindowWidget* window : windows_) {
    window->close_route();
    delete window;
  }
  windows_.clear();
  release_trays();
  delete profile_;
  profile_ = nullptr;
  scheme_.reset();
  if (zoom_guard_) app_->removeEventFilter(zoom_guard_.get());
  zoom_guard_.reset();
  std::lock_guard lock(post_mutex_);
  app_.reset();
}

std::string QtWindowSystem::framework_version() const { return qVersion(); }

}  // namespace corvela::framework::qt
