#pragma once
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QString>
#include <cerrno>

namespace kiosk::test {

// A pseudo-terminal pair standing in for a printer: the code under test opens
// the slave by its path, the test keeps the slave open and reads the master.
class PtyPair {
 public:
  PtyPair() {
    char name[128] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    path_ = QString::fromLocal8Bit(name);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyPair() {
    CloseMaster();
    if (slave_ >= 0) ::close(slave_);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return slave_ >= 0 && !path_.isEmpty(); }
  const QString& path() const { return path_; }
  int slave() const { return slave_; }
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  // Everything that has arrived on the master side so far.
  QByteArray ReadAvailable() {
    QByteArray out;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) {
        out.append(buffer, n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      return out;
    }
  }

  // Fills the line towards the master until it takes nothing more, as a
  // printer that has stopped reading would.
  void Stall() {
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    ::fcntl(slave_, F_SETFL, ::fcntl(slave_, F_GETFL) | O_NONBLOCK);
    const QByteArray block(4096, 'z');
    // The kernel moves data on in the background: full only when a few
    // rounds in a row take nothing.
    for (int idle = 0; idle < 20;) {
      bool took = false;
      while (::write(slave_, block.constData(), size_t(block.size())) > 0) took = true;
      idle = took ? 0 : idle + 1;
      ::usleep(1000);
    }
  }

  // Descriptors of this process that are open on the slave device (ours included).
  // Compared by device number: the path is gone once the master is closed.
  int OpenCount() const {
    struct stat own {};
    if (::fstat(slave_, &own) != 0) return -1;
    int count = 0;
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& fd : fds) {
      struct stat st {};
      const QByteArray link = QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd);
      if (::stat(link.constData(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == own.st_rdev) ++count;
    }
    return count;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  QString path_;
};

}  // namespace kiosk::test
