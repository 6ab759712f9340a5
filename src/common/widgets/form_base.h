#pragma once
#include <QImage>
#include <QWidget>

namespace kiosk {

// The base of the kiosk's windows: a top-level widget with an optional
// background picture drawn unscaled at its top-left corner, and one entry
// point for its activation.
//
// Form_Activate runs from the event loop (queued), once for each activation
// by the window system. The first showing waits a moment for its activation
// and makes the call itself when none comes (X11 without a window manager):
// the first showing and its activation make one call, not two. Tests call
// Form_Activate directly.
//
// A tap or key that reaches a window once it is hidden (it was queued while
// the window was still up) does nothing: the first window built makes the
// application drop such input for every window.
class FormBase : public QWidget {
 public:
  explicit FormBase(Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint);
  virtual void Form_Activate() = 0;

  // Kept as loaded: a skin picture of 256 colours stays a quarter of the size
  // that a full-colour copy would take for the whole run.
  void setBackgroundPicture(const QImage& p);
  const QImage& backgroundPicture() const { return background_; }
  void setBackColor(const QColor& c);

  // Closes the message boxes this window owns: their modal loops would keep
  // them on screen after the window itself has gone (a time-out).
  void CloseOwnMessageBoxes();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void QueueActivate();
  QImage background_;
  QColor back_{0xF0, 0xF0, 0xF0};
  bool pending_ = false;
  bool shownBefore_ = false;
  bool awaitingFirstActivation_ = false;
};

}  // namespace kiosk
