#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/program_folder.h"

namespace kiosk {
namespace {
int g_fd = -1;
}

QString InstanceLockFile() { return ProgramFile(QStringLiteral("kiosk.lock")); }

bool AcquireInstanceLock() {
  if (g_fd >= 0) return true;
  // O_CLOEXEC: the companion program that we start must not inherit the lock.
  const int fd = ::open(QFile::encodeName(InstanceLockFile()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return !held;
  }
  g_fd = fd;
  return true;
}

void ReleaseInstanceLock() {
  if (g_fd < 0) return;
  ::close(g_fd);
  g_fd = -1;
}

}  // namespace kiosk
