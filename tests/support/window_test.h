#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <ostream>
#include <vector>

#include "support/test_support.h"
#include "support/wait_pictures.h"

class QWidget;

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace kiosk::test {

// KioskTest for windows: a per-user folder inside the temporary folder, the
// program's end recorded instead of ending the test, the values Main sets
// before any window (separators, pixel factors, folders), and every window
// deleted afterwards. The fake clock advances 600 ms per reading, so the
// kiosk's waits (100 ms, 500 ms) return at once.
class WindowTest : public KioskTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The generated skin set copied into the program folder's "skin2".
  void CopySkins();
  // A PNG of the widget under the build folder's screenshots/, for review;
  // returns its path.
  QString SaveScreenshot(QWidget& widget, const QString& name);

  std::vector<int> ended_;  // codes of the program ends asked for
};

// The build's generated skin folder.
QString GeneratedSkinFolder();

// A tap at w's centre, queued as the window system queues a touch made while
// the kiosk is busy (QueueSystemTap).
void PostTap(QWidget* w);

// Runs step inside the application's event loop, as the program's windows
// run, and returns how many times the application was asked to quit
// meanwhile (a window closing that Qt takes for the last one). Each such quit
// is swallowed, so the test goes on.
int QuitsAskedDuring(const std::function<void()>& step);

// A page whose drawing takes `ms` milliseconds: the first paint of the
// widget after it is made moves the fake clock on by that much.
class SlowFirstPaint : public QObject {
 public:
  SlowFirstPaint(FakeClock& clock, QWidget* widget, uint64_t ms);
  bool painted() const { return painted_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FakeClock& clock_;
  uint64_t ms_;
  bool painted_ = false;
};

// While it lives, presses OK on each real message box soon after it opens
// and notes the box's parent.
class BoxCloser {
 public:
  BoxCloser();
  std::vector<QPointer<QWidget>> parents;

 private:
  QTimer timer_;
};

}  // namespace kiosk::test
