/*
 * An application-wide filter drops user input aimed at hidden windows. Activations from the window
 * system, or from a first-show timer when none arrives, all pass through QueueActivate into a
 * queued Form_Activate. pending_ merges repeats that arrive before the call runs. An activation
 * clears awaitingFirstActivation_, so the timer then adds nothing.
 */
#include "common/widgets/form_base.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace kiosk {

namespace {

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      return true;
    default:
      return false;
  }
}

// Input from the window system reaches a window first and its controls
// after; a window already hidden when its queued input comes gets none.
class HiddenWindowInputGate : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!IsUserInput(event->type())) return false;
    const auto* window = qobject_cast<QWindow*>(watched);
    // Only QWindow targets that are no longer visible are swallowed. Widgets and visible windows
    // pass through.
    return window && !window->isVisible();
  }
};

void InstallHiddenWindowInputGate() {
  static QPointer<HiddenWindowInputGate> gate;
  QCoreApplication* app = QCoreApplication::instance();
  // Installed once: the static guard goes null if the filter is deleted with the application, and
  // a missing application installs nothing.
  if (gate || !app) return;
  gate = new HiddenWindowInputGate(app);
  app->installEventFilter(gate);
}

}  // namespace

FormBase::FormBase(Qt::WindowFlags flags) : QWidget(nullptr, flags) { InstallHiddenWindowInputGate(); }

void FormBase::setBackgroundPicture(const QImage& p) {
  background_ = p;
  update();
}

void FormBase::setBackColor(const QColor& c) {
  back_ = c;
  update();
}

void FormBase::CloseOwnMessageBoxes() {
  // reject() ends each box's modal loop with the cancel result.
  for (QMessageBox* box : findChildren<QMessageBox*>()) box->reject();
}

void FormBase::QueueActivate() {
  // A second activation before the queued call runs adds no further call.
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    pending_ = false;
    Form_Activate();
  });
}

bool FormBase::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    // Cleared so that the first-show timer, if it is still waiting, makes no second call.
    awaitingFirstActivation_ = false;
    QueueActivate();
  }
  return QWidget::event(event);
}

void FormBase::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first showing arms the fallback; later showings rely on activation events alone.
  if (shownBefore_) return;
  shownBefore_ = true;
  awaitingFirstActivation_ = true;
  // How long the first showing waits for the window system's activation.
  constexpr int kActivationWaitMs = 250;
  QTimer::singleShot(kActivationWaitMs, this, [this] {
    if (!awaitingFirstActivation_) return;
    awaitingFirstActivation_ = false;
    QueueActivate();
  });
}

void FormBase::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), back_);
  p.drawImage(0, 0, background_);
}

}  // namespace kiosk
