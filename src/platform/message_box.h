#pragma once
#include <QString>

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
  // Information icon: a choice still to be made.
  virtual void Information(const QString& text) { Plain(text); }
};

MessageBoxService& MessageBoxes();
// nullptr restores the default, which writes the text to standard error.
void SetMessageBoxes(MessageBoxService* service);

}  // namespace kiosk
