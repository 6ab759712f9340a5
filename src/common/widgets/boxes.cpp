/*
 * PictureBox fills its back colour, draws its picture unscaled and can add a sunken border.
 * ImageBox is a touch control that draws only its picture, stretched or not.
 */
#include "common/widgets/boxes.h"

#include <QMouseEvent>
#include <QPainter>

namespace kiosk {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::setPicture(const QPixmap& p) {
  picture_ = p;
  update();
}
void PictureBox::setBackColor(const QColor& c) {
  back_ = c;
  update();
}
void PictureBox::setBorder(bool on) {
  border_ = on;
  update();
}
QSize PictureBox::innerSize() const {
  // The border takes one pixel on each side, so a 100 x 50 box with a border gives 98 x 48.
  const int b = border_ ? 2 : 0;
  return QSize(qMax(0, width() - b), qMax(0, height() - b));
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int b = border_ ? 1 : 0;
  p.fillRect(rect(), back_);
  p.drawPixmap(b, b, picture_);
  if (border_) {
    // Dark top and left edges with white bottom and right edges give the sunken look.
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
  }
}

// The press is accepted so it does not propagate to the parent widget.
void PictureBox::mousePressEvent(QMouseEvent* event) { event->accept(); }

ImageBox::ImageBox(QWidget* parent) : TouchControl(parent) {}

void ImageBox::setPicture(const QPixmap& p) {
  picture_ = p;
  update();
}
void ImageBox::setStretch(bool on) {
  stretch_ = on;
  update();
}

void ImageBox::paintEvent(QPaintEvent*) {
  // With no picture nothing is painted, and the control stays transparent.
  if (picture_.isNull()) return;
  QPainter p(this);
  if (stretch_) p.drawPixmap(rect(), picture_);
  else p.drawPixmap(0, 0, picture_);
}

}  // namespace kiosk
