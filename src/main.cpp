// The program's entry: everything happens in run(). The command line is not read ("--autostart" included).
#include "app/run.h"
#include "framework/qt/qt_framework.h"

int main() {
  corvela::app::StartUp start_up;
  start_up.framework = corvela::framework::qt::run_application;
  return corvela::app::run(start_up);
}
