#include "support/system_input.h"

#include <qpa/qwindowsysteminterface.h>

#include <QCoreApplication>
#include <QPointingDevice>
#include <QWidget>
#include <QWindow>
#include <atomic>

namespace kiosk::test {

namespace {

using Delivery = QWindowSystemInterface::AsynchronousDelivery;

// Far from the timestamps QTest gives its own taps, and a second apart: no
// two queued taps make a double tap.
ulong NextTimestamp() {
  static std::atomic<ulong> next{1UL << 30};
  return next += 1000;
}

}  // namespace

void SystemTap::Queue() const {
  if (!window) return;
  const ulong t = NextTimestamp();
  QWindowSystemInterface::handleMouseEvent<Delivery>(window, t, local, global, Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent<Delivery>(window, t + 50, local, global, Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease);
}

SystemTap TapOf(QWidget* control) {
  SystemTap tap;
  if (!control) return tap;
  // The mouse Qt names for window-system taps is made on first use; made here,
  // on the window's thread, it belongs to the application even when the tap
  // is queued from another thread.
  QPointingDevice::primaryPointingDevice();
  QWidget* top = control->window();
  tap.window = top->windowHandle();
  const QPoint at = control->mapTo(top, control->rect().center());
  tap.local = QPointF(at);
  tap.global = QPointF(top->mapToGlobal(at));
  return tap;
}

void QueueSystemKey(QWindow* window, int key, const QString& text) {
  if (!window) return;
  const ulong t = NextTimestamp();
  QWindowSystemInterface::handleKeyEvent<Delivery>(window, t, QEvent::KeyPress, key, Qt::NoModifier, text);
  QWindowSystemInterface::handleKeyEvent<Delivery>(window, t + 50, QEvent::KeyRelease, key, Qt::NoModifier, text);
}

int QueuedSystemEvents() { return QWindowSystemInterface::windowSystemEventsQueued(); }

void DeliverQueuedInput() {
  for (int pass = 0; pass < 1000 && QueuedSystemEvents() > 0; ++pass) QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

}  // namespace kiosk::test
