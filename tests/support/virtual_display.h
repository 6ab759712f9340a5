#pragma once
#include <sys/prctl.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <csignal>

namespace kiosk::test {

// A virtual X server of this test alone (a free display), with no window
// manager: no window is ever activated by itself.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    xvfb_.setProgram(QStringLiteral("Xvfb"));
    // The server writes its display number to standard output once it listens.
    xvfb_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    xvfb_.setStandardErrorFile(QProcess::nullDevice());
    // Ends with this test program, however that ends.
    xvfb_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    xvfb_.start();
    if (!xvfb_.waitForStarted(5000)) return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && !xvfb_.canReadLine() && xvfb_.state() == QProcess::Running) xvfb_.waitForReadyRead(100);
    const QByteArray number = xvfb_.readLine().trimmed();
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
  static bool Installed() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }
  // ":n", or "" when the server did not start.
  const QString& Name() const { return display_; }

 private:
  QProcess xvfb_;
  QString display_;
};

}  // namespace kiosk::test
