// The web engine module: what the window system loads once a start goes on past its services.
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QWebEngineProfile>

#include "framework/page_call.h"
#include "framework/qt/scheme_handler.h"
#include "framework/qt/web_engine.h"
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

// What the engine holds between its start and its shutdown; one engine a process.
struct Engine {
  std::unique_ptr<LocalSchemeHandler> scheme;
  std::unique_ptr<QObject> zoom_guard;
  QWebEngineProfile* profile = nullptr;
  std::vector<WindowWidget*> windows;
  std::string invoke_key;
  QString bridge_script;
};

Engine engine;

Status start(const manifest::Manifest& manifest) {
  register_local_scheme();
  engine.zoom_guard = std::make_unique<ZoomGuard>();
  qApp->installEventFilter(engine.zoom_guard.get());

  auto bridge_js = read_resource(QStringLiteral(":/corvela/bridge.js"));
  if (!bridge_js) return std::unexpected(bridge_js.error());
  engine.invoke_key = make_invoke_key();
  engine.bridge_script = *bridge_js;
  engine.bridge_script.replace(QStringLiteral("@INVOKE_KEY@"), QString::fromStdString(engine.invoke_key));
  engine.bridge_script.replace(QStringLiteral("@MAX_ARGS_BYTES@"), QString::number(kMaxArgsBytes));

  const std::string& identifier = manifest.identity.identifier;
  engine.profile = new QWebEngineProfile(QString::fromLatin1(kProfileName));
  engine.profile->setPersistentStoragePath(
      QDir(user_folder(QStandardPaths::GenericDataLocation, identifier)).filePath(QStringLiteral("webview")));
  engine.profile->setCachePath(
      QDir(user_folder(QStandardPaths::GenericCacheLocation, identifier)).filePath(QStringLiteral("webview")));
  engine.profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
  engine.scheme = std::make_unique<LocalSchemeHandler>(manifest.assets);
  engine.profile->installUrlSchemeHandler(kLocalScheme, engine.scheme.get());
  return {};
}

Result<std::shared_ptr<Window>> create_window(const manifest::Manifest& manifest, std::string_view label,
                                              WindowHooks hooks, std::function<void()> first_page_shown) {
  const manifest::WindowSettings* settings = manifest::find_window(manifest, label);
  if (settings == nullptr) return std::unexpected("no window `" + std::string(label) + "` in the manifest");
  QWebEngineProfile* profile = engine.profile;
  if (settings->incognito) {
    // Qt's default profile is the one kept off the record; it needs the local scheme too.
    profile = QWebEngineProfile::defaultProfile();
    if (profile->urlSchemeHandler(kLocalScheme) == nullptr)
      profile->installUrlSchemeHandler(kLocalScheme, engine.scheme.get());
  }
  auto* window = new WindowWidget(*settings, profile, engine.bridge_script, engine.invoke_key, std::move(hooks),
                                  std::move(first_page_shown));
  engine.windows.push_back(window);
  auto face = std::make_shared<WindowAdapter>(settings->label, window);
  window->set_face(face);
  return std::shared_ptr<Window>(face);
}

void shutdown() {
  for (WindowWidget* window : engine.windows) window->drain_page();
  // Pages before their profile, the profile before the application.
  for (WindowWidget* window : engine.windows) {
    window->close_route();
    delete window;
  }
  engine.windows.clear();
  delete engine.profile;
  engine.profile = nullptr;
  engine.scheme.reset();
  if (engine.zoom_guard) qApp->removeEventFilter(engine.zoom_guard.get());
  engine.zoom_guard.reset();
}

constexpr WebEngine kEntryPoints{start, create_window, shutdown};

}  // namespace

}  // namespace corvela::framework::qt

extern "C" Q_DECL_EXPORT const corvela::framework::qt::WebEngine* corvela_web_engine() {
  return &corvela::framework::qt::kEntryPoints;
}
