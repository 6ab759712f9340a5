#pragma once
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <csignal>

#include "support/wait_until.h"

namespace kiosk::test {

// A virtual X server of this test alone (a free display), with no window
// manager: no window is ever activated by itself. KIOSK_TEST_XVFB names
// another program to run as the server, with Xvfb's arguments (a wrapper
// that starts Xvfb slowly, say).
class VirtualDisplay {
 public:
  VirtualDisplay() {
    xvfb_.setProgram(Program());
    // The server writes its display number to standard output once it listens.
    xvfb_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    xvfb_.setStandardErrorFile(QProcess::nullDevice());
    // Ends with this test program, however that ends.
    xvfb_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    xvfb_.start();
    const testing::AssertionResult listening = WaitUntil(
        QStringLiteral("the X server (") + Program() + QStringLiteral(") to print its display number"),
        [&] {
          if (!xvfb_.canReadLine()) xvfb_.waitForReadyRead(20);
          return xvfb_.canReadLine();
        },
        [&] { return xvfb_.state() == QProcess::NotRunning; });
    EXPECT_TRUE(listening);
    const QByteArray number = listening ? xvfb_.readLine().trimmed() : QByteArray();
    if (!number.isEmpty()) display_ = QStringLiteral(":") + QString::fromLatin1(number);
  }
  ~VirtualDisplay() {
    if (xvfb_.state() == QProcess::NotRunning) return;
    xvfb_.terminate();
    if (!xvfb_.waitForFinished(5000)) {
      xvfb_.kill();
      xvfb_.waitForFinished(5000);
    }
  }
  static QString Program() {
    const QString program = qEnvironmentVariable("KIOSK_TEST_XVFB");
    return program.isEmpty() ? QStringLiteral("Xvfb") : program;
  }
  static bool Installed() { return !QStandardPaths::findExecutable(Program()).isEmpty(); }
  // ":n", or "" when the server did not start.
  const QString& Name() const { return display_; }

 private:
  QProcess xvfb_;
  QString display_;
};

}  // namespace kiosk::test
