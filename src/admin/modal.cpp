/*
 * Shows a window modally by running a nested event loop until the window hides or is destroyed;
 * tests can install a driver that replaces that loop. It also places the staff's 1024 x 768
 * windows.
 */
#include "admin/modal.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "common/state.h"

namespace kiosk {

namespace {

std::function<void(QWidget&)>& Driver() {
  static std::function<void(QWidget&)> d;
  return d;
}

// Ends the nested loop when the window hides.
class HideWatcher : public QObject {
 public:
  HideWatcher(QWidget& w, QEventLoop& loop) : loop_(loop) { w.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) loop_.quit();
    return false;
  }

 private:
  QEventLoop& loop_;
};

}  // namespace

void ShowModal(QWidget& window) {
  QPointer<QWidget> w(&window);
  window.setWindowModality(Qt::ApplicationModal);
  window.show();
  if (Driver()) {
    Driver()(window);
    return;
  }
  // If showing already hid or deleted the window, no Hide would ever end the loop, so it returns
  // here.
  if (!w || w->isHidden()) return;
  QEventLoop loop;
  HideWatcher watcher(window, loop);
  // A window deleted without hiding still ends the loop.
  QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
  loop.exec();
}

void SetModalDriver(std::function<void(QWidget&)> driver) { Driver() = std::move(driver); }

void PlaceStaffWindow(QWidget& window) {
  constexpr int kWidth = 1024, kHeight = 768;
  if (G.m_UseDualMonitor) {
    // Screen size 1 centres the window in the 1080 x 960 area: an offset of (28, 96) from LeftO
    // and TopO.
    if (G.m_ScreenSize == 1)
      window.move(G.m_LeftO + (1080 - kWidth) / 2, G.m_TopO + (960 - kHeight) / 2);
    else
      window.move(G.m_LeftO, G.m_TopO);
    return;
  }
  // Without a primary screen the window stays where it is.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    window.move(s.left() + (s.width() - kWidth) / 2, s.top() + (s.height() - kHeight) / 2);
  }
}

}  // namespace kiosk
