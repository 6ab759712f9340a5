#pragma once
#include <QColor>
#include <QPixmap>
#include <QWidget>

#include "common/widgets/touch.h"

namespace kiosk {

// A picture box: a container with a back colour and a picture drawn unscaled
// at its top-left corner (the backdrop helper draws into it). It takes its
// own presses, so a tap on it never reaches the container below.
class PictureBox : public QWidget {
 public:
  explicit PictureBox(QWidget* parent = nullptr);
  void setPicture(const QPixmap& p);
  const QPixmap& picture() const { return picture_; }
  void setBackColor(const QColor& c);
  QColor backColor() const { return back_; }
  // A one-pixel sunken border inside the box's rectangle.
  void setBorder(bool on);
  bool border() const { return border_; }
  // The drawing area inside the border.
  QSize innerSize() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QPixmap picture_;
  QColor back_{0xF0, 0xF0, 0xF0};
  bool border_ = false;
};

// An image control: shows its picture stretched to its size or unscaled at
// its top-left corner; transparent elsewhere. It takes taps like the other
// touch controls (no pressed look).
class ImageBox : public TouchControl {
 public:
  explicit ImageBox(QWidget* parent = nullptr);
  void setPicture(const QPixmap& p);
  const QPixmap& picture() const { return picture_; }
  void setStretch(bool on);
  bool stretch() const { return stretch_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
  bool stretch_ = false;
};

}  // namespace kiosk
