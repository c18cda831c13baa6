#include "framework/qt/bridge_endpoint.h"

#include <cstdio>

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "framework/page_call.h"

namespace corvela::framework::qt {

namespace {

void emit_settled(ReplyRoute& route, const QString& token, double id, const Outcome& outcome) {
  if (BridgeEndpoint* endpoint = route.endpoint.data()) {
    emit endpoint->settled(token, id, outcome.ok, QString::fromStdString(outcome.body));
  }
}

// Settles on the main thread: at once when already there, else posted to it.
void settle(const std::shared_ptr<ReplyRoute>& route, const QString& token, double id, Outcome outcome) {
  std::lock_guard lock(route->mutex);
  if (!route->open) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (QThread::currentThread() == app->thread()) {
    ReplyRoute::Capture* capture = route->capture;
    if (capture != nullptr && !capture->outcome && capture->id == id && capture->token == token) {
      capture->outcome = std::move(outcome);
      return;
    }
    emit_settled(*route, token, id, outcome);
    return;
  }
  QMetaObject::invokeMethod(
      app,
      [route, token, id, outcome = std::move(outcome)] {
        std::lock_guard inner(route->mutex);
        if (route->open) emit_settled(*route, token, id, outcome);
      },
      Qt::QueuedConnection);
}

}  // namespace

BridgeEndpoint::BridgeEndpoint(std::string invoke_key, std::function<void(Invocation)> deliver, QObject* parent)
    : QObject(parent),
      invoke_key_(std::move(invoke_key)),
      deliver_(std::move(deliver)),
      route_(std::make_shared<ReplyRoute>()) {
  route_->endpoint = this;
}

QVariant BridgeEndpoint::invoke(const QString& key, const QString& token, double id, const QString& command,
                                const QString& kind, const QString& data) {
  PageCall call;
  call.key = key.toStdString();
  call.command = command.toStdString();
  if (kind == QLatin1String("bytes")) {
    auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
      if (invoke_key_matches(invoke_key_, call.key)) {
        settle(route_, token, id,
               Outcome{false, "invalid IPC payload for command `" + call.command + "`: the bytes are not Base64"});
      } else {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(kKeyMismatchLine.size()), kKeyMismatchLine.data());
        std::fflush(stderr);
      }
      return QVariant();
    }
    call.args = RawBytes(decoded.decoded.begin(), decoded.decoded.end());
  } else {
    call.args = data.toStdString();
  }

  Admission admission = admit(invoke_key_, call);
  switch (admission.verdict) {
    case Admission::Verdict::Drop:
      std::fprintf(stderr, "%.*s\n", static_cast<int>(kKeyMismatchLine.size()), kKeyMismatchLine.data());
      std::fflush(stderr);
      return QVariant();
    case Admission::Verdict::Reject:
      settle(route_, token, id, Outcome{false, std::move(admission.message)});
      return QVariant();
    case Admission::Verdict::Deliver:
      break;
  }
  Invocation invocation;
  invocation.command = std::move(call.command);
  invocation.payload = std::move(admission.payload);
  invocation.reply =
      Reply([route = route_, token, id](Outcome outcome) { settle(route, token, id, std::move(outcome)); });

  ReplyRoute::Capture capture{token, id, std::nullopt};
  ReplyRoute::Capture* outer = route_->capture;  // a nested event loop may deliver another call meanwhile
  route_->capture = &capture;
  deliver_(std::move(invocation));
  route_->capture = outer;
  if (!capture.outcome) return QVariant();
  return QVariantList{capture.outcome->ok, QString::fromStdString(capture.outcome->body)};
}

}  // namespace corvela::framework::qt
