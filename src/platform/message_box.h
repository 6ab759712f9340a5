#pragma once
#include <QString>

class QObject;

namespace kiosk {

// The message boxes the kiosk shows (OK button only). The window layer
// installs one that uses real dialogs; tests install one that records.
class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  virtual void Critical(const QString& text) = 0;  // critical-error icon
  virtual void Plain(const QString& text) = 0;     // no icon
  // Exclamation icon: a guest's entry that cannot be taken as it is.
  virtual void Warning(const QString& text) { Plain(text); }
};

MessageBoxService& MessageBoxes();

// While one lives, the boxes shown belong to owner (a window): they stand
// over it, and closing one never ends the program. Without one a box takes
// the active window.
class BoxOwner {
 public:
  explicit BoxOwner(QObject* owner);
  ~BoxOwner();
  BoxOwner(const BoxOwner&) = delete;
  BoxOwner& operator=(const BoxOwner&) = delete;
  static QObject* Current();

 private:
  QObject* previous_;
};

// nullptr restores the default, which writes the text to standard error.
void SetMessageBoxes(MessageBoxService* service);

}  // namespace kiosk
