#pragma once
// The local scheme "ruzudev": ruzudev://localhost/<path> serves the manifest's asset table, decompressed.

#include <QWebEngineUrlSchemeHandler>

#include "manifest/assets.h"

namespace corvela::framework::qt {

inline constexpr char kLocalScheme[] = "ruzudev";
inline constexpr char kLocalHost[] = "localhost";

// Registers the scheme with the web engine; must run before the QApplication exists.
void register_local_scheme();

class LocalSchemeHandler final : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  explicit LocalSchemeHandler(const manifest::AssetTable& assets, QObject* parent = nullptr);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  const manifest::AssetTable& assets_;
};

}  // namespace corvela::framework::qt
