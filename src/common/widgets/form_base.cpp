#include "common/widgets/form_base.h"

#include <QEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace kiosk {

FormBase::FormBase(Qt::WindowFlags flags) : QWidget(nullptr, flags) {}

void FormBase::setBackgroundPicture(const QImage& p) {
  background_ = p;
  update();
}

void FormBase::setBackColor(const QColor& c) {
  back_ = c;
  update();
}

void FormBase::CloseOwnMessageBoxes() {
  for (QMessageBox* box : findChildren<QMessageBox*>()) box->reject();
}

void FormBase::QueueActivate() {
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    pending_ = false;
    Form_Activate();
  });
}

bool FormBase::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    awaitingFirstActivation_ = false;
    QueueActivate();
  }
  return QWidget::event(event);
}

void FormBase::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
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
