/*
 * Two test mounts that each own a folder's mount for their lifetime. The first is a size-capped
 * tmpfs made with mount(2), which can be remounted read-only or filled until ENOSPC with a filler
 * file. The second is a 128 MiB btrfs image formatted by mkfs.btrfs and loop-mounted by mount(8).
 * Every step reports failure as text, with empty text meaning success, and the destructors
 * unmount. The other calls need a successful Mount first and otherwise report "not mounted" or do
 * nothing.
 */
#include "support/tmpfs.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

namespace kiosk::test {

TmpfsMount::~TmpfsMount() { Unmount(); }

QString TmpfsMount::Mount(const QString& folder, int64_t bytes) {
  if (mounted_) return QStringLiteral("already mounted");
  if (!QDir().mkpath(folder)) return QStringLiteral("cannot make ") + folder;
  // For bytes 1048576 the options read "size=1048576,mode=0755".
  const QByteArray options = "size=" + QByteArray::number(qlonglong(bytes)) + ",mode=0755";
  if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0)
    return QStringLiteral("mounting a tmpfs is not allowed here (") + QString::fromLocal8Bit(std::strerror(errno)) +
           QStringLiteral("); this test needs root with the right to mount");
  folder_ = folder;
  mounted_ = true;
  return {};
}

QString TmpfsMount::RemountReadOnly() {
  if (!mounted_) return QStringLiteral("not mounted");
  // MS_REMOUNT replaces the mount's flags, so nosuid and nodev are passed again alongside
  // read-only.
  if (::mount(nullptr, QFile::encodeName(folder_).constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
              nullptr) != 0)
    return QStringLiteral("remounting read-only failed: ") + QString::fromLocal8Bit(std::strerror(errno));
  return {};
}

bool TmpfsMount::Fill() {
  const QByteArray path = QFile::encodeName(QDir(folder_).filePath(FillerName()));
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Whole pages first, then single bytes for whatever a page boundary left.
  static const char block[4096] = {};
  // A short write still counts as progress. Each size loops until a write fails or writes nothing,
  // so single bytes take up the last partial page.
  for (size_t size : {sizeof block, size_t(1)}) {
    while (true) {
      const ssize_t n = ::write(fd, block, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
    }
  }
  // Full only when the writes stopped on ENOSPC; any other error counts as not filled.
  const bool full = errno == ENOSPC;
  ::close(fd);
  return full;
}

void TmpfsMount::Unfill() {
  // Removing the filler gives the space back without unmounting.
  if (mounted_) QFile::remove(QDir(folder_).filePath(FillerName()));
}

void TmpfsMount::Unmount() {
  if (!mounted_) return;
  // Lazily: a descriptor still open in the test must not keep the mount.
  ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
  mounted_ = false;
}

BtrfsMount::~BtrfsMount() { Unmount(); }

QString BtrfsMount::Mount(const QString& folder, const QString& image) {
  if (mounted_) return QStringLiteral("already mounted");
  if (::geteuid() != 0) return QStringLiteral("needs root to mount a loop device");
  const QString mkfs =
      QStandardPaths::findExecutable(QStringLiteral("mkfs.btrfs"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
  if (mkfs.isEmpty()) return QStringLiteral("mkfs.btrfs is missing (Debian package btrfs-progs)");
  if (!QDir().mkpath(folder)) return QStringLiteral("cannot make ") + folder;
  // Sparse: the smallest size mkfs.btrfs takes with its defaults, on no disk.
  QFile file(image);
  // Resizing an empty file makes it sparse, so the 128 MiB take no disk space until written.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(qint64(128) << 20))
    return QStringLiteral("cannot make the image ") + image;
  file.close();
  image_ = image;
  auto run = [](const QString& program, const QStringList& arguments) -> QString {
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, arguments);
    // Each command gets 60 s. A timeout, a signal or a nonzero exit all give the program name and
    // its trimmed standard error.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
      return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return {};
  };
  if (QString why = run(mkfs, {QStringLiteral("-q"), image}); !why.isEmpty()) {
    // Nothing is mounted yet, so this only deletes the image just made.
    Unmount();
    return why;
  }
  // mount(8) finds a free loop device and lets it go with the unmount.
  if (QString why = run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("btrfs"), QStringLiteral("-o"),
                                                   QStringLiteral("loop,nosuid,nodev"), image, folder});
      !why.isEmpty()) {
    Unmount();
    return why + QStringLiteral(" (no loop devices or no btrfs in this kernel?)");
  }
  folder_ = folder;
  mounted_ = true;
  return {};
}

void BtrfsMount::Unmount() {
  if (mounted_) {
    // Lazily only when busy: a plain unmount lets go of the loop device at once.
    const QByteArray native = QFile::encodeName(folder_);
    // A plain unmount is tried first; only if it fails, for example because the mount is busy, is
    // it detached lazily.
    if (::umount2(native.constData(), 0) != 0) ::umount2(native.constData(), MNT_DETACH);
    mounted_ = false;
  }
  // The image is deleted even when the mount never succeeded.
  if (!image_.isEmpty()) QFile::remove(image_);
  image_.clear();
}

}  // namespace kiosk::test
