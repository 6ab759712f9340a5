#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/program_folder.h"

namespace kiosk {
namespace {
int g_fd = -1;

// A folder that only this user can write to.
bool IsOwnFolder(const QByteArray& path) {
  struct stat st {};
  return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString RuntimeFolder() {
  const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (QDir::isAbsolutePath(xdg) && IsOwnFolder(QFile::encodeName(xdg))) return xdg;
  const QString own = QDir(QDir::tempPath()).filePath(QStringLiteral("kiosk-%1").arg(::getuid()));
  const QByteArray native = QFile::encodeName(own);
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
  if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) return {};
  return own;
}

int OpenLockFile() {
  // O_CLOEXEC: the companion program that we start must not inherit the lock.
  const QByteArray inFolder = QFile::encodeName(InstanceLockFile());
  int fd = ::open(inFolder.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // flock needs no write access: a lock file that exists in a read-only folder serves as well.
  if (fd < 0) fd = ::open(inFolder.constData(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) return fd;
  const QString runtime = RuntimeInstanceLockFile();
  if (runtime.isEmpty()) return -1;
  return ::open(QFile::encodeName(runtime).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

QString InstanceLockFile() { return ProgramFile(QStringLiteral("kiosk.lock")); }

QString RuntimeInstanceLockFile() {
  const QString folder = RuntimeFolder();
  if (folder.isEmpty()) return {};
  // The same folder reached by another path is the same kiosk.
  QString program = QFileInfo(ProgramFolder()).canonicalFilePath();
  if (program.isEmpty()) program = QDir(ProgramFolder()).absolutePath();
  const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(program), QCryptographicHash::Sha256).toHex();
  return QDir(folder).filePath(QStringLiteral("kiosk-") + QString::fromLatin1(digest.left(32)) +
                               QStringLiteral(".lock"));
}

bool AcquireInstanceLock() {
  if (g_fd >= 0) return true;
  const int fd = OpenLockFile();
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
