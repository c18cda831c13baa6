/*
 * Turns a page's call over Qt WebChannel into an Invocation and carries its outcome back. While
 * deliver_ runs, the shared route points at a capture on the stack of invoke; settle either fills
 * it, which makes the outcome the return value, or sends the settled signal from the main thread.
 * Each reply holds the route by shared pointer, so a late reply still finds it after the endpoint
 * is gone.
 */
#include "framework/qt/bridge_endpoint.h"

#include <cstdio>

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "framework/page_call.h"
#include "framework/window_system.h"

namespace corvela::framework::qt {

namespace {

// The QPointer reads null once the endpoint is destroyed, and the outcome is then dropped.
void emit_settled(ReplyRoute& route, const QString& token, double id, const Outcome& outcome) {
  if (BridgeEndpoint* endpoint = route.endpoint.data()) {
    emit endpoint->settled(token, id, outcome.ok, QString::fromStdString(outcome.body));
  }
}

// Settles on the main thread: at once when already there, else posted to it.
void settle(const std::shared_ptr<ReplyRoute>& route, const QString& token, double id, Outcome outcome) {
  // Held through the emit or the post, so open cannot change between its check and the send.
  std::lock_guard lock(route->mutex);
  if (!route->open) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (QThread::currentThread() == app->thread()) {
    ReplyRoute::Capture* capture = route->capture;
    // Token and number must both match, since the capture belongs to the innermost call. If call 8
    // arrives in a nested loop during call 7, an outcome for 7 settled then does not match and
    // goes out as the signal.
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
        // The route may have closed since the post, so open is checked again. The capture is not
        // consulted here: an outcome from another thread goes out as the signal even while its
        // call is still being delivered.
        std::lock_guard inner(route->mutex);
        if (route->open) emit_settled(*route, token, id, outcome);
      },
      Qt::QueuedConnection);
}

}  // namespace

BridgeEndpoint::BridgeEndpoint(std::string invoke_key, std::function<void(Invocation, ReadArgs)> deliver,
                               QObject* parent)
    : QObject(parent),
      invoke_key_(std::move(invoke_key)),
      deliver_(std::move(deliver)),
      route_(std::make_shared<ReplyRoute>()) {
  route_->endpoint = this;
}

QVariant BridgeEndpoint::invoke(const QString& key, const QString& token, double id, const QString& command,
                                const QString& kind, const QString& data) {
  if (!invoke_key_matches(invoke_key_, key.toStdString())) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(kKeyMismatchLine.size()), kKeyMismatchLine.data());
    std::fflush(stderr);
    return QVariant();
  }
  Invocation invocation;
  invocation.command = command.toStdString();
  invocation.reply =
      Reply([route = route_, token, id](Outcome outcome) { settle(route, token, id, std::move(outcome)); });
  // Read only once the gate let the call through; QString copies share their data, so this costs nothing.
  ReadArgs read_args = [command = invocation.command, bytes = kind == QLatin1String("bytes"),
                        data]() -> std::expected<Payload, std::string> {
    if (!bytes) return Payload(JsonText{data.toStdString()});
    auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::unexpected(invalid_payload(command, messages::kNotBase64));
    return Payload(RawBytes(decoded.decoded.begin(), decoded.decoded.end()));
  };

  ReplyRoute::Capture capture{token, id, std::nullopt};
  ReplyRoute::Capture* outer = route_->capture;  // a nested event loop may deliver another call meanwhile
  route_->capture = &capture;
  deliver_(std::move(invocation), std::move(read_args));
  // Restores the outer call's capture, or null, before this one goes out of scope and leaves the
  // pointer dangling.
  route_->capture = outer;
  if (!capture.outcome) return QVariant();
  return QVariantList{capture.outcome->ok, QString::fromStdString(capture.outcome->body)};
}

}  // namespace corvela::framework::qt
