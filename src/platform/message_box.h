#pragma once
#include <QString>

class QWidget;

namespace kiosk {

// The message boxes the kiosk shows (OK button only). The window layer
// installs one that uses real dialogs; tests install one that records.
// owner is the window the box belongs to: the box is its child, stays over
// it and is closed with it. nullptr for a box that belongs to no window.
class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  virtual void Critical(const QString& text, QWidget* owner) = 0;  // critical-error icon
  virtual void Plain(const QString& text, QWidget* owner) = 0;     // no icon
  // Exclamation icon: a guest's entry that cannot be taken as it is.
  virtual void Warning(const QString& text, QWidget* owner) { Plain(text, owner); }
  // Information icon: a choice still to be made.
  virtual void Information(const QString& text, QWidget* owner) { Plain(text, owner); }
};

MessageBoxService& MessageBoxes();

// nullptr restores the default, which writes the text to standard error.
void SetMessageBoxes(MessageBoxService* service);

}  // namespace kiosk
