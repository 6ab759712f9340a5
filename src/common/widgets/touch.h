#pragma once
#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace kiosk {

// The touch controls of every window. They follow the classic desktop order
// of a tap rather than Qt's own:
//
//   first press    -> pressed look, pressed()
//   first release  -> normal look, released(), then clicked() (released inside)
//   second press   -> pressed look, doubleClicked() only; with
//                     countsDoubleTap also clicked(): keys that add or remove
//                     input count the second tap of a double tap, the others
//                     ignore it
//   release after  -> normal look, released() only
//
// A disabled control takes no touch (Qt sends it on to the container).
class TouchControl : public QWidget {
  Q_OBJECT
 public:
  explicit TouchControl(QWidget* parent = nullptr);

  void setCountsDoubleTap(bool on) { countsDoubleTap_ = on; }
  bool countsDoubleTap() const { return countsDoubleTap_; }
  // The pressed look is showing.
  bool isDown() const { return down_; }

 signals:
  void pressed();
  void released();
  void clicked();
  void doubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Runs just before clicked() of a tap (toggles change their value here).
  virtual void onTap() {}

 private:
  void setDown(bool down);
  bool down_ = false;
  bool countsDoubleTap_ = false;
  bool inDoubleTap_ = false;
};

// Lines of a caption: CR LF and lone CR or LF all break the line.
QString CaptionLines(const QString& caption);

// A 3-D panel used as a touch button: a caption (always plain text, "&"
// shown as it is), an optional picture, a raised bevel. Pressed it lies flat
// and takes its pressed colour.
class Panel3D : public TouchControl {
 public:
  enum class Bevel { Raised, Inset, None };
  explicit Panel3D(QWidget* parent = nullptr);

  void setCaption(const QString& caption);
  const QString& caption() const { return caption_; }
  void setForeColor(const QColor& c);
  QColor foreColor() const { return fore_; }
  void setBackColor(const QColor& c);
  QColor backColor() const { return back_; }
  // Invalid: a darker shade of the back colour.
  void setPressedBackColor(const QColor& c);
  QColor pressedBackColor() const;
  void setAlignment(Qt::Alignment a);
  Qt::Alignment alignment() const { return alignment_; }
  void setBevel(Bevel b);
  Bevel bevel() const { return bevel_; }
  void setBevelWidth(int w);
  // Drawn centred, unscaled, under the caption; the caption keeps within
  // the contents margins.
  void setPicture(const QPixmap& p);
  const QPixmap& picture() const { return picture_; }
  // No background at all (a transparent panel over a skin picture).
  void setTransparent(bool on);
  bool transparent() const { return transparent_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
  QColor fore_{Qt::black}, back_{0xF0, 0xF0, 0xF0}, pressedBack_;
  Qt::Alignment alignment_ = Qt::AlignCenter;
  Bevel bevel_ = Bevel::Raised;
  int bevelWidth_ = 1;
  QPixmap picture_;
  bool transparent_ = false;
};

// A two-state toggle (ribbon): each tap flips its value. Shows its up or its
// down picture, or a drawn box with a check mark when it has none.
class Ribbon3D : public TouchControl {
 public:
  explicit Ribbon3D(QWidget* parent = nullptr);
  bool value() const { return value_; }
  void setValue(bool on);
  void setPictureUp(const QPixmap& p);
  void setPictureDown(const QPixmap& p);
  const QPixmap& pictureUp() const { return up_; }
  const QPixmap& pictureDown() const { return downPicture_; }

 protected:
  void onTap() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool value_ = false;
  QPixmap up_, downPicture_;
};

// The drawn look of a toggle as a picture (a toggle's design pictures).
QPixmap DrawnTogglePicture(const QSize& size, bool on);

// An option button: a tap selects it and clears the other option buttons of
// the same container.
class Option3D : public TouchControl {
 public:
  explicit Option3D(QWidget* parent = nullptr);
  bool value() const { return value_; }
  void setValue(bool on);
  void setCaption(const QString& caption);
  const QString& caption() const { return caption_; }
  void setForeColor(const QColor& c);
  void setBackColor(const QColor& c);
  void setPictureUp(const QPixmap& p);
  void setPictureDown(const QPixmap& p);

 protected:
  void onTap() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool value_ = false;
  QString caption_;
  QColor fore_{Qt::black}, back_{0xF0, 0xF0, 0xF0};
  QPixmap up_, downPicture_;
};

// A picture button: pressed it shows its pressed picture (its normal one
// when it has none) shifted one pixel right and down.
class PictureButton : public TouchControl {
 public:
  explicit PictureButton(QWidget* parent = nullptr);
  void setPicture(const QPixmap& p);
  void setPressedPicture(const QPixmap& p);
  const QPixmap& picture() const { return picture_; }
  const QPixmap& pressedPicture() const { return pressed_; }
  // Off where the window moves the button itself on press.
  void setShiftOnPress(bool on) { shift_ = on; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_, pressed_;
  bool shift_ = true;
};

// A label that takes touches: plain-text caption, transparent (nothing but
// its caption is drawn, the window's picture shows through) or opaque.
class TouchLabel : public TouchControl {
 public:
  explicit TouchLabel(QWidget* parent = nullptr);
  void setCaption(const QString& caption);
  const QString& caption() const { return caption_; }
  void setForeColor(const QColor& c);
  QColor foreColor() const { return fore_; }
  void setBackColor(const QColor& c);
  QColor backColor() const { return back_; }
  void setOpaque(bool on);
  bool opaque() const { return opaque_; }
  void setAlignment(Qt::Alignment a);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
  QColor fore_{Qt::black}, back_{Qt::white};
  bool opaque_ = false;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
};

}  // namespace kiosk
