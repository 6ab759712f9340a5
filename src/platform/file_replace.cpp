#include "platform/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <system_error>
#include <thread>

namespace kiosk {
namespace {

constexpr char kMarker[] = ".kiosk-tmp";

QByteArray NewTemporaryName(const QByteArray& target) {
  return target + '.' + QByteArray::number(qint64(::getpid())) + '-' +
         QByteArray::number(QRandomGenerator::global()->generate(), 36) + kMarker;
}

// The writer's pid in a name made from TemporaryName (the part after
// "<target>."), or 0 when it is not one. \z: "$" would also match before a
// final line feed.
pid_t WriterOf(const QString& rest) {
  static const QRegularExpression ours(QStringLiteral(
      R"(^([1-9][0-9]{0,9})-[0-9a-z]{1,7}\.kiosk-tmp(?:\.lock|\.[A-Za-z0-9]{6}|\.[1-9][0-9]{0,9}-[0-9a-z]{1,7}\.kiosk-tmp)?\z)"));
  const QRegularExpressionMatch m = ours.match(rest);
  if (!m.hasMatch()) return 0;
  bool ok = false;
  const qint64 pid = m.captured(1).toLongLong(&ok);
  return ok && pid > 0 && pid <= 0x7FFFFFFF ? pid_t(pid) : 0;
}

// A file of our own pid found before a write of its target is left from an
// earlier failed write: the kiosk writes from one thread.
bool LiveWriter(pid_t pid) { return pid != ::getpid() && (::kill(pid, 0) == 0 || errno != ESRCH); }

bool WriteAll(int fd, const char* p, qsizetype n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, size_t(n));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= w;
  }
  return true;
}

}  // namespace

void KeepOwnerAccess(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && (st.st_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR))
    ::fchmod(fd, (st.st_mode & 07777) | S_IRUSR | S_IWUSR);
}

int MakeFolder(const QByteArray& path, mode_t mode) {
  if (::mkdir(path.constData(), mode) != 0) return errno;
  struct stat st {};
  // Not through a link: only the folder we made.
  if (::fstatat(AT_FDCWD, path.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
      (st.st_mode & S_IRWXU) != S_IRWXU)
    ::fchmodat(AT_FDCWD, path.constData(), (st.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW);
  return 0;
}

int OpenRegularFile(const QByteArray& path, int flags, mode_t mode, mode_t* otherType) {
  const int fd = ::open(path.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
  ::close(fd);
  if (otherType) *otherType = st.st_mode & S_IFMT;
  errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  return -1;
}

int OpenRegularFileOfMode(const QByteArray& path, int flags, mode_t mode) {
  int fd = -1, error = 0;
  // The umask belongs to the filesystem context that threads share; the
  // thread leaves it (unshare) before it sets its own.
  try {
    std::thread([&] {
      if (::unshare(CLONE_FS) != 0) {
        error = errno;
        return;
      }
      ::umask(0);
      fd = OpenRegularFile(path, flags | O_CREAT, mode);
      error = errno;
    }).join();
  } catch (const std::system_error& e) {
    // No thread to be had (memory or threads short): nothing was made.
    errno = e.code().value() ? e.code().value() : EAGAIN;
    return -1;
  }
  if (fd < 0) errno = error;
  return fd;
}

int OpenRegularFileToRead(const QString& path, QFile& file, mode_t* otherType) {
  const int fd = OpenRegularFile(QFile::encodeName(path), O_RDONLY, 0, otherType);
  if (fd < 0) return errno;
  if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return 0;
  ::close(fd);
  return EIO;
}

int ReplaceFileContents(const QString& path, const QByteArray& bytes, unsigned mode) {
  // A link is followed: the file it names is replaced, the link stays.
  const QFileInfo info(path);
  const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
  const QByteArray native = QFile::encodeName(target);
  RemoveStaleTemporaries(target);
  struct stat old {};
  const bool exists = ::stat(native.constData(), &old) == 0;

  QByteArray temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = NewTemporaryName(native);
    fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : mode);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;

  if (!exists) KeepOwnerAccess(fd);
  bool ok = (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) && WriteAll(fd, bytes.constData(), bytes.size()) &&
            ::fsync(fd) == 0;
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.constData(), native.constData()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.constData());
    return err ? err : EIO;
  }
  // The rename itself reaches the disk with the folder.
  const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
  if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

QString TemporaryName(const QString& target) { return QFile::decodeName(NewTemporaryName(QFile::encodeName(target))); }

void RemoveStaleTemporaries(const QString& target) {
  const QFileInfo info(target);
  const QByteArray folder = QFile::encodeName(info.absolutePath());
  const QByteArray prefix = QFile::encodeName(info.fileName()) + '.';
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return;
  while (const dirent* e = ::readdir(dir)) {
    const QByteArray name(e->d_name);
    if (name.size() <= prefix.size() || !name.startsWith(prefix)) continue;
    const pid_t writer = WriterOf(QString::fromLatin1(name.mid(prefix.size())));
    if (writer == 0 || LiveWriter(writer)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    ::unlinkat(::dirfd(dir), name.constData(), 0);
  }
  ::closedir(dir);
}

}  // namespace kiosk
