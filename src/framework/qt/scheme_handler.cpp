#include "framework/qt/scheme_handler.h"

#include <QBuffer>
#include <QByteArray>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace corvela::framework::qt {

namespace {

// The few kinds of file a frontend is made of; anything else is plain bytes.
QByteArray content_type(const QString& path) {
  struct Kind {
    const char* suffix;
    const char* type;
  };
  static constexpr Kind kKinds[] = {
      {".html", "text/html"},        {".js", "text/javascript"}, {".css", "text/css"},
      {".json", "application/json"}, {".svg", "image/svg+xml"},  {".png", "image/png"},
  };
  for (const Kind& kind : kKinds) {
    if (path.endsWith(QLatin1String(kind.suffix))) return kind.type;
  }
  return "application/octet-stream";
}

}  // namespace

void register_local_scheme() {
  QWebEngineUrlScheme scheme(kLocalScheme);
  // A host-based scheme gives pages a proper origin (ruzudev://localhost), which web storage needs; secure
  // makes them a secure context. It is not marked local: the engine keeps local pages from navigating to
  // remote ones, and the launcher's whole purpose is to open the server's panel.
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
}

LocalSchemeHandler::LocalSchemeHandler(const manifest::AssetTable& assets, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), assets_(assets) {}

void LocalSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (url.host() != QLatin1String(kLocalHost)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  if (job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const QString path = url.path(QUrl::FullyEncoded);
  auto bytes = assets_.asset(path.toStdString());
  if (!bytes) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* buffer = new QBuffer(job);
  buffer->setData(QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())));
  buffer->open(QIODevice::ReadOnly);
  job->reply(content_type(path), buffer);
}

}  // namespace corvela::framework::qt
