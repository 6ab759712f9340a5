/*
 * Touch controls that paint themselves and respond to taps. TouchControl turns left-button
 * presses, double-clicks and releases into a down state and the pressed, released, doubleClicked
 * and clicked signals, calling the virtual onTap just before each clicked. Panel3D, Ribbon3D,
 * Option3D, PictureButton and TouchLabel each keep their look in fields; every setter stores its
 * value and calls update, and paintEvent draws from those fields. Ribbon3D flips its value on a
 * tap, and Option3D turns itself on and switches off its Option3D siblings.
 */
#include "common/widgets/touch.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace kiosk {
namespace {

const QColor kDisabledText(0x80, 0x80, 0x80);

// Draws width nested one-pixel rings, ring i inset by i. A raised bevel is light on the top and
// left and dark on the bottom and right; a sunken one swaps them. For example, width 2 on a 100 x
// 40 rect draws rings (0,0)-(98,38) and (1,1)-(97,37).
void DrawBevel(QPainter& p, const QRect& r, int width, bool raised) {
  const QColor light(0xFF, 0xFF, 0xFF), dark(0x80, 0x80, 0x80);
  for (int i = 0; i < width; ++i) {
    const QRect b = r.adjusted(i, i, -i - 1, -i - 1);
    p.setPen(raised ? light : dark);
    p.drawLine(b.topLeft(), b.topRight());
    p.drawLine(b.topLeft(), b.bottomLeft());
    p.setPen(raised ? dark : light);
    p.drawLine(b.bottomLeft(), b.bottomRight());
    p.drawLine(b.topRight(), b.bottomRight());
  }
}

// Placed by device-independent size, so a high-DPI pixmap centres by its logical size. For
// example, a 40 x 40 picture in a 100 x 60 rect at the origin lands at (30, 10), or at (31, 11)
// with shift 1.
void DrawCentred(QPainter& p, const QRect& r, const QPixmap& pic, int shift = 0) {
  if (pic.isNull()) return;
  const QSize s = pic.deviceIndependentSize().toSize();
  p.drawPixmap(r.x() + (r.width() - s.width()) / 2 + shift, r.y() + (r.height() - s.height()) / 2 + shift, pic);
}

// The drawn look of a toggle without pictures: a rounded box, checked when on.
void DrawToggleBox(QPainter& p, const QRect& r, bool on, bool down, bool enabled) {
  // The 1.5-pixel inset keeps the 2-pixel pen inside the rect. The tick is laid out in fractions
  // of the box, so it scales with the control.
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5);
  const QColor accent = enabled ? QColor(0xE8, 0x6A, 0x1E) : kDisabledText;
  p.setPen(QPen(on ? accent : QColor(0x9A, 0x90, 0x88), 2));
  p.setBrush(on ? accent : (down ? QColor(0xEE, 0xEA, 0xE6) : QColor(Qt::white)));
  p.drawRoundedRect(box, 5, 5);
  if (on) {
    QPainterPath tick;
    tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
    tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.72);
    tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
    p.setPen(QPen(Qt::white, qMax(2.0, box.width() / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  }
}

}  // namespace

// CRLF is replaced first, then lone CRs, so "a\r\nb" gives one line break, not two.
QString CaptionLines(const QString& caption) {
  QString t = caption;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  return t;
}

// ---- TouchControl

TouchControl::TouchControl(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

// Returns early when the state is unchanged, so repeated calls cause no repaint.
void TouchControl::setDown(bool down) {
  if (down_ == down) return;
  down_ = down;
  update();
}

// A non-left button is ignored so the event reaches the parent. A fresh press clears any
// double-tap mark left over from an earlier gesture.
void TouchControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  event->accept();
  inDoubleTap_ = false;
  setDown(true);
  emit pressed();
}

// Qt sends press, release, double-click, release. The mark set here keeps the final release from
// clicking a second time. The control counts as clicked here only when countsDoubleTap_ is set.
void TouchControl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  event->accept();
  inDoubleTap_ = true;
  setDown(true);
  // A slot on doubleClicked may delete the control; if it does, onTap and clicked are skipped.
  QPointer<TouchControl> self(this);
  emit doubleClicked();
  if (self && countsDoubleTap_) {
    onTap();
    emit clicked();
  }
}

// A release clicks only when it ends a single tap, the control was still down, and the pointer is
// inside the rect. Dragging off the control, or being disabled mid-press, cancels the click.
void TouchControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  event->accept();
  const bool second = inDoubleTap_;
  // Read before setDown(false) clears it.
  const bool wasDown = down_;
  inDoubleTap_ = false;
  setDown(false);
  QPointer<TouchControl> self(this);
  emit released();
  if (!self || second || !wasDown || !rect().contains(event->position().toPoint())) return;
  onTap();
  emit clicked();
}

void TouchControl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    // Disabling during a press clears the down state, so the later release finds wasDown false and
    // does not click.
    if (!isEnabled()) {
      inDoubleTap_ = false;
      setDown(false);
    }
    update();
  }
  QWidget::changeEvent(event);
}

// ---- Panel3D

Panel3D::Panel3D(QWidget* parent) : TouchControl(parent) {}

void Panel3D::setCaption(const QString& caption) {
  caption_ = caption;
  update();
}
void Panel3D::setForeColor(const QColor& c) {
  fore_ = c;
  update();
}
void Panel3D::setBackColor(const QColor& c) {
  back_ = c;
  update();
}
void Panel3D::setPressedBackColor(const QColor& c) {
  pressedBack_ = c;
  update();
}
// With no pressed colour set, the background is darkened by factor 118.
QColor Panel3D::pressedBackColor() const { return pressedBack_.isValid() ? pressedBack_ : back_.darker(118); }
void Panel3D::setAlignment(Qt::Alignment a) {
  alignment_ = a;
  update();
}
void Panel3D::setBevel(Bevel b) {
  bevel_ = b;
  update();
}
void Panel3D::setBevelWidth(int w) {
  // A negative width is clamped to 0, so DrawBevel then draws no rings.
  bevelWidth_ = qMax(0, w);
  update();
}
void Panel3D::setPicture(const QPixmap& p) {
  picture_ = p;
  update();
}
void Panel3D::setTransparent(bool on) {
  transparent_ = on;
  update();
}

// Draws in order background, picture, caption, then bevel, so the bevel stays on top. Transparent
// panels get neither fill nor bevel.
void Panel3D::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  const bool down = isDown();
  if (!transparent_) p.fillRect(r, down ? pressedBackColor() : back_);
  DrawCentred(p, r, picture_);
  // The caption is inset by the bevel width, plus one pixel on each side.
  const int inset = bevel_ == Bevel::None ? 0 : bevelWidth_;
  if (!caption_.isEmpty()) {
    p.save();
    // Contents margins keep the caption off what the picture draws there.
    const QRect text = contentsRect().adjusted(inset + 1, inset, -inset - 1, -inset);
    if (contentsMargins() != QMargins()) p.setClipRect(text);
    p.setFont(font());
    p.setPen(isEnabled() ? fore_ : kDisabledText);
    p.drawText(text, int(alignment_) | Qt::TextWordWrap, CaptionLines(caption_));
    p.restore();
  }
  // Pressed, the panel lies flat.
  if (bevel_ != Bevel::None && !down && !transparent_) DrawBevel(p, r, bevelWidth_, bevel_ == Bevel::Raised);
}

// ---- Ribbon3D

Ribbon3D::Ribbon3D(QWidget* parent) : TouchControl(parent) { setFocusPolicy(Qt::StrongFocus); }

void Ribbon3D::setValue(bool on) {
  value_ = on;
  update();
}
void Ribbon3D::setPictureUp(const QPixmap& p) {
  up_ = p;
  update();
}
void Ribbon3D::setPictureDown(const QPixmap& p) {
  downPicture_ = p;
  update();
}
void Ribbon3D::onTap() { setValue(!value_); }

// Shows the down picture when on and the up picture when off. If the picture for the current state
// is missing, the drawn box is used instead.
void Ribbon3D::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPixmap& pic = value_ ? downPicture_ : up_;
  if (!pic.isNull()) DrawCentred(p, rect(), pic, isDown() ? 1 : 0);
  else DrawToggleBox(p, rect(), value_, isDown(), isEnabled());
}

// A toggle picture on a transparent pixmap, drawn enabled and not pressed.
QPixmap DrawnTogglePicture(const QSize& size, bool on) {
  QPixmap pic(size);
  pic.fill(Qt::transparent);
  QPainter p(&pic);
  DrawToggleBox(p, QRect(QPoint(0, 0), size), on, false, true);
  return pic;
}

// ---- Option3D

Option3D::Option3D(QWidget* parent) : TouchControl(parent) { setFocusPolicy(Qt::StrongFocus); }

// Turning on clears every other Option3D with the same parent, as a radio group would. The others'
// value_ is set directly rather than through setValue, so this does not recurse. Turning off
// changes only this control.
void Option3D::setValue(bool on) {
  value_ = on;
  if (on && parentWidget()) {
    // Option3D has no meta-object of its own, so findChildren<Option3D*>
    // would match every touch control: test the real type.
    for (QObject* child : parentWidget()->children()) {
      auto* other = dynamic_cast<Option3D*>(child);
      if (other && other != this && other->value_) {
        other->value_ = false;
        other->update();
      }
    }
  }
  update();
}
void Option3D::setCaption(const QString& caption) {
  caption_ = caption;
  update();
}
void Option3D::setForeColor(const QColor& c) {
  fore_ = c;
  update();
}
void Option3D::setBackColor(const QColor& c) {
  back_ = c;
  update();
}
void Option3D::setPictureUp(const QPixmap& p) {
  up_ = p;
  update();
}
void Option3D::setPictureDown(const QPixmap& p) {
  downPicture_ = p;
  update();
}
// Tapping a control that is already on leaves it on.
void Option3D::onTap() { setValue(true); }

void Option3D::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  const QPixmap& pic = value_ ? downPicture_ : up_;
  if (!pic.isNull()) {
    DrawCentred(p, r, pic, isDown() ? 1 : 0);
  } else {
    p.fillRect(r, isDown() ? back_.darker(118) : back_);
    // The dot's diameter is the height minus 4, capped at 22. For example, height 30 gives 22, and
    // height 20 gives 16 at y + 2. The inner dot is inset by d / 4 (5 for d = 22), and the text
    // starts d + 10 pixels from the left.
    const int d = qMin(r.height() - 4, 22);
    const QRect dot(r.x() + 4, r.y() + (r.height() - d) / 2, d, d);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x9A, 0x90, 0x88), 2));
    p.setBrush(Qt::white);
    p.drawEllipse(dot);
    if (value_) {
      p.setPen(Qt::NoPen);
      p.setBrush(isEnabled() ? QColor(0xE8, 0x6A, 0x1E) : kDisabledText);
      p.drawEllipse(dot.adjusted(d / 4, d / 4, -d / 4, -d / 4));
    }
    p.setFont(font());
    p.setPen(isEnabled() ? fore_ : kDisabledText);
    p.drawText(r.adjusted(d + 10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               CaptionLines(caption_));
  }
}

// ---- PictureButton

PictureButton::PictureButton(QWidget* parent) : TouchControl(parent) {}

void PictureButton::setPicture(const QPixmap& p) {
  picture_ = p;
  update();
}
void PictureButton::setPressedPicture(const QPixmap& p) {
  pressed_ = p;
  update();
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool down = isDown();
  // The pressed picture is used only when one is set; shift_ moves the drawn picture down and
  // right by one pixel while pressed.
  const QPixmap& pic = down && !pressed_.isNull() ? pressed_ : picture_;
  const int shift = down && shift_ ? 1 : 0;
  p.drawPixmap(shift, shift, pic);
}

// ---- TouchLabel

TouchLabel::TouchLabel(QWidget* parent) : TouchControl(parent) {}

void TouchLabel::setCaption(const QString& caption) {
  caption_ = caption;
  update();
}
void TouchLabel::setForeColor(const QColor& c) {
  fore_ = c;
  update();
}
void TouchLabel::setBackColor(const QColor& c) {
  back_ = c;
  update();
}
void TouchLabel::setOpaque(bool on) {
  opaque_ = on;
  update();
}
void TouchLabel::setAlignment(Qt::Alignment a) {
  alignment_ = a;
  update();
}

void TouchLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Without opaque, this paints nothing beneath the text.
  if (opaque_) p.fillRect(rect(), back_);
  if (caption_.isEmpty()) return;
  p.setFont(font());
  p.setPen(isEnabled() ? fore_ : kDisabledText);
  p.drawText(rect(), int(alignment_) | Qt::TextWordWrap, CaptionLines(caption_));
}

}  // namespace kiosk
