#pragma once
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>

// Ends the program once `window` has painted for the first time: at once,
// or with "--rss" after a second of idling, printing the resident memory in
// kilobytes.
class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget* window, bool rss) : window_(window), rss_(rss) { window->installEventFilter(this); }

  static long ResidentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Paint && !done_) {
      done_ = true;
      QTimer::singleShot(rss_ ? 1000 : 0, [this] {
        if (rss_) std::printf("%ld\n", ResidentKb());
        QApplication::exit(0);
      });
    }
    return false;
  }

 private:
  QWidget* window_;
  bool rss_;
  bool done_ = false;
};
