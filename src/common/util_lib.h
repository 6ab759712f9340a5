#pragma once
#include <QString>
#include <functional>

namespace kiosk {

// Three small services that the rest of the program leans on.
class UtilLib {
 public:
  // Records an error line (the general log, with its time stamp). The two
  // numbers are always 3 and 2 and change nothing.
  void ErrorSink(const QString& line, int a, int b);
  // The text before its first NUL, or the whole text.
  static QString CutAtNul(const QString& text);
  // Width in receipt columns: the text's byte length in code page 949.
  static int AnsiByteWidth(const QString& text);

  // Tests watch what reaches ErrorSink; nullptr removes the watcher.
  static void SetObserver(std::function<void(const QString&)> observer);
};

}  // namespace kiosk
