#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace kiosk::test {

// FIFOs made at paths, and a thread that, once afterMs have passed, keeps
// opening their other ends: code that waits on one (opening it to read
// waits for a writer) goes on then, so a test of it fails by the time taken
// instead of hanging. Nothing is ever written: a reader sees end of file.
// The default is far beyond what any step that does not wait takes, on a
// busy machine under the sanitizers too.
class FifoRelease {
 public:
  explicit FifoRelease(const QStringList& paths, int afterMs = 30000) : afterMs_(afterMs) {
    ::signal(SIGPIPE, SIG_IGN);  // a writer that got through must not end the test
    for (const QString& p : paths) {
      const QByteArray native = QFile::encodeName(p);
      ::unlink(native.constData());
      ok_ = ::mkfifo(native.constData(), 0600) == 0 && ok_;
      paths_.push_back(native);
    }
    thread_ = std::thread([this] {
      QElapsedTimer t;
      t.start();
      while (!stop_) {
        if (t.elapsed() >= afterMs_) {
          for (const QByteArray& p : paths_)
            if (const int fd = ::open(p.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC); fd >= 0) ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    clock_.start();
  }
  ~FifoRelease() {
    stop_ = true;
    thread_.join();
  }
  FifoRelease(const FifoRelease&) = delete;
  FifoRelease& operator=(const FifoRelease&) = delete;

  bool ok() const { return ok_; }
  // Milliseconds since the FIFOs were made.
  qint64 elapsed() const { return clock_.elapsed(); }
  // Whether the release has begun: whatever waited on a FIFO was let go.
  bool released() const { return clock_.elapsed() >= afterMs_; }
  int afterMs() const { return afterMs_; }

 private:
  int afterMs_;
  bool ok_ = true;
  std::vector<QByteArray> paths_;
  std::atomic<bool> stop_{false};
  QElapsedTimer clock_;
  std::thread thread_;
};

}  // namespace kiosk::test
