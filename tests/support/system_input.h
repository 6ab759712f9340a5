#pragma once
#include <QPointF>
#include <QString>

class QWidget;
class QWindow;

namespace kiosk::test {

// Input queued as the window system queues it: it waits in Qt's queue of
// window-system events, which the event loop takes in order, and where a
// wait that lets no user input in leaves it until the procedure is done.
// Qt then hands it to the window it was made in, as a real touch: not to a
// window under a modal one, and to the controls at its place at that moment.

// A tap (press and release) at a place of a window, worked out beforehand:
// Queue may then run on another thread (a touch made while a request
// blocks the window).
struct SystemTap {
  QWindow* window = nullptr;
  QPointF local, global;
  void Queue() const;
};
// The tap at the control's centre, in the window that holds it now.
SystemTap TapOf(QWidget* control);

inline void QueueSystemTap(QWidget* control) { TapOf(control).Queue(); }
// A key press and release in the window.
void QueueSystemKey(QWindow* window, int key, const QString& text = QString());

// Window-system events not yet handed out.
int QueuedSystemEvents();
// Lets the event loop run until it has handed out every window-system event
// queued (the loop takes them after its other sources, a pass at a time).
void DeliverQueuedInput();

}  // namespace kiosk::test
