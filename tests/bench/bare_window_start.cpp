// bare_window_start [--rss]: a bare Qt window of the login window's size, to
// its first paint: what the kiosk's start is measured against.
#include "first_paint.h"

int main(int argc, char** argv) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.resize(450, 515);
  window.show();
  FirstPaint watch(&window, argc > 1 && QByteArray(argv[1]) == "--rss");
  return QApplication::exec();
}
