#pragma once
// The window system on Qt: QApplication and its event loop on the main thread, the tray, and the web
// engine module with the windows, their bridge, the local scheme and the on-disk profile.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QString>

#include "framework/window_system.h"

class QApplication;
class QOpenGLContext;

namespace corvela::framework::qt {

struct WebEngine;

class QtWindowSystem final : public WindowSystem {
 public:
  QtWindowSystem();
  ~QtWindowSystem() override;

  void report_start_failures_with(std::string prefix) override;
  Status start(const manifest::Manifest& manifest) override;
  Status start_web_engine(const manifest::Manifest& manifest) override;
  int exec(std::function<void()> ready) override;
  void quit(int status) override;
  void post(std::function<void()> task) override;
  Result<std::shared_ptr<Window>> create_window(const manifest::Manifest& manifest, std::string_view label,
                                                WindowHooks hooks) override;
  Result<std::shared_ptr<TrayIcon>> create_tray(TraySettings settings) override;
  void shutdown() override;
  std::string framework_version() const override;

 private:
  // Qt is given the program's name alone, so nothing on the command line reaches it or the web engine.
  int argc_ = 1;
  std::string arg0_ = "corvela-up-plus-desktop";
  char* argv_[2] = {nullptr, nullptr};

  // Guards app_ against posts from other threads while it is made and destroyed.
  std::mutex post_mutex_;
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QOpenGLContext> share_context_;
  // The engine module's entry points, once start_web_engine() has loaded it.
  const WebEngine* engine_ = nullptr;
};

}  // namespace corvela::framework::qt
