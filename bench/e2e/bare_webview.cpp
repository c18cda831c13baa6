// The yardstick of the memory and cold-start benchmarks: a bare Qt WebEngine window of the program's size
// on a blank page, with Qt's default profile and nothing of the program in it.
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QWebEngineView view;
  view.resize(1366, 860);
  view.setWindowTitle(QStringLiteral("bare webview"));
  view.load(QUrl(QStringLiteral("about:blank")));
  view.show();
  return app.exec();
}
