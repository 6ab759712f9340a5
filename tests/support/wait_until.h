#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QString>
#include <QThread>
#include <functional>

namespace kiosk::test {

// How long a test waits for a server, a process or a window to come up. A
// machine busy with other builds (a load of 25 on 8 cores) takes many times
// the second or two these take on an idle one.
inline constexpr int kComeUpMs = 60'000;

// Looks at up() about every 20 ms, letting the application's events run in
// between (windows of the test's own, a QProcess's output), until it holds.
// Ends at once when gone() holds: what was waited for has died (up() gets
// one last look then). The failure says what was waited for and for how long.
//
//   ASSERT_TRUE(WaitUntil("the kiosk's main window", [&] { return ...; },
//                         [&] { return kiosk.state() != QProcess::Running; }));
inline testing::AssertionResult WaitUntil(const QString& what, const std::function<bool()>& up,
                                          const std::function<bool()>& gone = {}) {
  QElapsedTimer waited;
  waited.start();
  const auto seconds = [&] { return QString::number(double(waited.elapsed()) / 1000, 'f', 1); };
  for (;;) {
    if (up()) return testing::AssertionSuccess();
    if (gone && gone()) {
      if (up()) return testing::AssertionSuccess();
      return testing::AssertionFailure() << "waited " << seconds().toStdString() << " s for " << what.toStdString()
                                         << ": it ended first";
    }
    if (waited.elapsed() >= kComeUpMs)
      return testing::AssertionFailure() << "waited " << kComeUpMs / 1000 << " s for " << what.toStdString()
                                         << ": not there";
    if (QCoreApplication::instance()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QThread::msleep(20);
  }
}

// A process just started, up once it runs its program.
inline testing::AssertionResult WaitUntilStarted(QProcess& process, const QString& what) {
  return WaitUntil(
      what + QStringLiteral(" to start"),
      [&] { return process.state() == QProcess::Running || process.waitForStarted(20); },
      [&] { return process.state() == QProcess::NotRunning; });
}

// A window of the test's own (a QWidget), up once the window system shows
// it, or (Active) once it also has the input, as Qt's own test waits see it.
template <class Widget>
testing::AssertionResult WaitUntilExposed(const Widget& w, const QString& what) {
  return WaitUntil(what + QStringLiteral(" on the screen"), [&] {
    const auto* window = w.window()->windowHandle();
    return window && window->isExposed();
  });
}
template <class Widget>
testing::AssertionResult WaitUntilActive(const Widget& w, const QString& what) {
  return WaitUntil(what + QStringLiteral(" active"), [&] {
    const auto* window = w.window()->windowHandle();
    return window && window->isActive();
  });
}

}  // namespace kiosk::test
