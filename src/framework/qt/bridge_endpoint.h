#pragma once
// The host object that the page's bridge script talks to over Qt WebChannel: it takes invocations and
// sends their outcomes back as the `settled` signal.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "framework/invocation.h"
#include "framework/window_system.h"

namespace corvela::framework::qt {

class BridgeEndpoint;

// Where a reply goes, shared by every reply of a window. A reply settled on another thread is posted to the
// main thread; once the window system has shut down, it is dropped.
struct ReplyRoute {
  std::mutex mutex;
  bool open = true;                   // guarded by mutex
  QPointer<BridgeEndpoint> endpoint;  // main thread only
  // Main thread only: while an invocation is being delivered, its own outcome, if it settles at once,
  // is kept here and goes back as the call's return value instead of a separate `settled` signal.
  struct Capture {
    QString token;
    double id = 0;
    std::optional<Outcome> outcome;
  };
  Capture* capture = nullptr;
};

class BridgeEndpoint final : public QObject {
  Q_OBJECT
 public:
  // `deliver` gets each invocation whose key matched, with its reply and the reader of its arguments; it
  // fills in the rest.
  BridgeEndpoint(std::string invoke_key, std::function<void(Invocation, ReadArgs)> deliver, QObject* parent = nullptr);

  std::shared_ptr<ReplyRoute> route() const { return route_; }

  // From the page: its key, its document's token, the call's number, the command and the arguments
  // ("json": JSON text; "bytes": Base64 of the raw bytes). Gives [ok, body] when the outcome was settled
  // during the call (most commands), else null: the outcome then comes later as `settled`.
  Q_INVOKABLE QVariant invoke(const QString& key, const QString& token, double id, const QString& command,
                              const QString& kind, const QString& data);

 signals:
  void settled(const QString& token, double id, bool ok, const QString& body);

 private:
  std::string invoke_key_;
  std::function<void(Invocation, ReadArgs)> deliver_;
  std::shared_ptr<ReplyRoute> route_;
};

}  // namespace corvela::framework::qt
