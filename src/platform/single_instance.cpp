#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_replace.h"
#include "platform/program_folder.h"

namespace kiosk {
namespace {
int g_folderFd = -1;
int g_fileFd = -1;
InstanceLockObject g_object = InstanceLockObject::None;

struct Opened {
  int fd = -1;
  InstanceLockObject object = InstanceLockObject::None;
};

// The errors by which link(2) says that the filesystem makes no links.
bool NoLinksThere(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

// A new kiosk.lock, of mode 0644 whatever the umask: every user who may
// enter the folder can open it to read, and so lock it; only we can write
// it. It is made under a temporary name and takes its own name only once
// it has that mode (a link fails when one is there already), so no kiosk
// ever finds one of another mode (of 0600 under umask 077, or what a
// folder's default ACL gives, which others may not open).
// -1 with errno when none was made.
int MakeLockFile(const QByteArray& file) {
  RemoveStaleTemporaries(InstanceLockFile());  // left by a kiosk killed while it made one
  const QByteArray temp = QFile::encodeName(TemporaryName(InstanceLockFile()));
  int fd = ::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  ::fchmod(fd, 0644);
  const bool linked = ::link(temp.constData(), file.constData()) == 0;
  const int err = linked ? 0 : errno;
  ::unlink(temp.constData());
  if (linked) return fd;
  ::close(fd);
  errno = err;
  // One is there already (EEXIST), or no room for the name, a disk error...:
  // none is made.
  if (!NoLinksThere(err)) return -1;
  // A filesystem without links (FAT, a share without them) gives all its
  // files the mode its mount sets: kiosk.lock is made in place there, with
  // its mode from the start, so that a filesystem of modes without links
  // shows no other either.
  return OpenRegularFileOfMode(file, O_RDWR | O_EXCL | O_NOFOLLOW, 0644);
}

// kiosk.lock is opened without waiting (opening a FIFO to read waits for a
// writer) and taken only when it is a regular file; anything else there (a
// FIFO, a folder, a socket, a link) is passed over. *passedOver: that
// thing's file type. A regular file we may not open (another user's, mode
// 0600) is left to the kernel's lock list. *notMade: why none could be made
// where none stood (a full disk, a disk error, no thread to make it), 0
// when one was made or stood there.
Opened OpenLockFile(mode_t* passedOver, int* notMade) {
  const QByteArray file = QFile::encodeName(InstanceLockFile());
  int fd = MakeLockFile(file);
  *notMade = fd < 0 && errno != EEXIST ? errno : 0;
  if (fd >= 0) return {fd, InstanceLockObject::LockFile};
  fd = OpenRegularFile(file, O_RDWR | O_NOFOLLOW, 0, passedOver);
  if (fd >= 0) return {fd, InstanceLockObject::LockFile};
  if (*passedOver == 0) fd = OpenRegularFile(file, O_RDONLY | O_NOFOLLOW, 0, passedOver);
  if (fd >= 0) return {fd, InstanceLockObject::ReadOnlyLockFile};
  // Sockets and links fail to open before they can be looked at.
  struct stat st {};
  if (*passedOver == 0 && ::lstat(file.constData(), &st) == 0 && !S_ISREG(st.st_mode))
    *passedOver = st.st_mode & S_IFMT;
  return {};
}

bool TryLock(int fd, int* error) {
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  *error = r == 0 ? 0 : errno;
  return r == 0;
}

bool ReadProcFile(const char* path, QByteArray* text) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  *text = file.readAll();
  return true;
}

// The key of the file at path (relative to dirfd, with statx flags); only a
// regular file's or a folder's.
bool LockListKeyOf(int dirfd, const char* path, int flags, LockListKey* key) {
  struct statx sx {};
  if (::statx(dirfd, path, flags, STATX_TYPE | STATX_INO | STATX_MNT_ID, &sx) != 0) return false;
  if (!S_ISREG(sx.stx_mode) && !S_ISDIR(sx.stx_mode)) return false;
  key->inode = sx.stx_ino;
  key->major = sx.stx_dev_major;
  key->minor = sx.stx_dev_minor;
  QByteArray mounts;
  if ((sx.stx_mask & STATX_MNT_ID) && ReadProcFile("/proc/self/mountinfo", &mounts))
    MountDeviceIn(mounts, sx.stx_mnt_id, &key->major, &key->minor);
  return true;
}

pid_t FlockHolder(const LockListKey& key) {
  QByteArray locks;
  return ReadProcFile("/proc/locks", &locks) ? FlockHolderIn(locks, key) : 0;
}

// The real user of a process, from its status ("Uid:\t<real>\t<effective>...").
// (The owner of /proc/<pid> would be root for a process that changed its user.)
bool ProcessUser(pid_t pid, uid_t* uid) {
  const QByteArray path = "/proc/" + QByteArray::number(qlonglong(pid)) + "/status";
  FILE* status = std::fopen(path.constData(), "re");
  if (!status) return false;
  bool found = false;
  char line[256];
  unsigned long value = 0;
  while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "Uid: %lu", &value) == 1;
  std::fclose(status);
  if (found) *uid = uid_t(value);
  return found;
}

}  // namespace

// "1: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF", the
// numbers of the device in hex; waiters carry "->" before the kind.
pid_t FlockHolderIn(const QByteArray& locks, const LockListKey& key) {
  for (const QByteArray& line : locks.split('\n')) {
    char kind[16] = {};
    long pid = 0;
    unsigned major_ = 0, minor_ = 0;
    unsigned long long inode = 0;
    if (std::sscanf(line.constData(), "%*d: %15s %*s %*s %ld %x:%x:%llu", kind, &pid, &major_, &minor_, &inode) == 5 &&
        std::strcmp(kind, "FLOCK") == 0 && major_ == key.major && minor_ == key.minor && inode == key.inode && pid > 0)
      return pid_t(pid);
  }
  return 0;
}

// "<mount id> <parent id> <major>:<minor> <root> <mount point> ...", in decimal.
bool MountDeviceIn(const QByteArray& mountinfo, uint64_t mountId, unsigned* major, unsigned* minor) {
  for (const QByteArray& line : mountinfo.split('\n')) {
    unsigned long long id = 0;
    unsigned major_ = 0, minor_ = 0;
    if (std::sscanf(line.constData(), "%llu %*u %u:%u", &id, &major_, &minor_) == 3 && id == mountId) {
      *major = major_;
      *minor = minor_;
      return true;
    }
  }
  return false;
}

QString InstanceLockFile() { return ProgramFile(QStringLiteral("kiosk.lock")); }

// kiosk.lock found held while we hold the folder is tried this often, this
// long apart (20 times in a second): the time a kiosk that finds the folder
// held takes to let go, on a busy machine too.
constexpr int kLockFileAttempts = 20;
constexpr useconds_t kLockFileWaitUs = 50'000;

InstanceLockResult AcquireInstanceLock() {
  InstanceLockResult result;
  if (g_folderFd >= 0 || g_fileFd >= 0) {
    result.object = g_object;
    return result;
  }
  // Refused: what was found locked, and the holder when it is another user's.
  const auto refuse = [&](InstanceLockObject object, const LockListKey* key) {
    result.ours = false;
    result.object = object;
    const pid_t holder = key ? FlockHolder(*key) : 0;
    uid_t user = 0;
    if (holder > 0 && ProcessUser(holder, &user) && user != ::getuid()) {
      result.holderPid = holder;
      result.holderUid = user;
    }
    return result;
  };

  // The folder's own lock is the one that every kiosk of the folder shares,
  // whoever runs it and whatever stands at kiosk.lock: anyone who may read
  // the folder can open it, also on a read-only mount.
  const QByteArray folder = QFile::encodeName(ProgramFolder());
  int folderError = 0;
  int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) folderError = errno;
  LockListKey key;
  if (folderFd >= 0 && !TryLock(folderFd, &folderError)) {
    const bool held = folderError == EWOULDBLOCK;
    const bool known = held && LockListKeyOf(folderFd, "", AT_EMPTY_PATH, &key);
    ::close(folderFd);
    folderFd = -1;
    if (held) return refuse(InstanceLockObject::Folder, known ? &key : nullptr);
  }

  // kiosk.lock as well, where it can be had: a kiosk of an earlier version
  // holds that alone. Found held (locked, or listed as locked where we may
  // not open it) while we hold the folder, it is tried again for a while
  // before we refuse: its holder may be a kiosk of a user who may not read
  // the folder, which refuses once it finds the folder held, and lets go.
  // Only a holder of the folder waits, so of two kiosks that find each
  // other's locks one waits and the other refuses.
  const QByteArray lockFile = QFile::encodeName(InstanceLockFile());
  Opened file;
  int fileError = 0, notMade = 0;
  bool held = false, known = false;
  for (int attempt = 1;; ++attempt) {
    result.passedOver = 0;
    file = OpenLockFile(&result.passedOver, &notMade);
    fileError = 0;
    held = known = false;
    if (file.fd >= 0 && !TryLock(file.fd, &fileError)) {
      held = fileError == EWOULDBLOCK;
      known = held && LockListKeyOf(file.fd, "", AT_EMPTY_PATH, &key);
      ::close(file.fd);
    } else if (file.fd < 0 && folderFd >= 0 && result.passedOver == 0) {
      known = held = LockListKeyOf(AT_FDCWD, lockFile.constData(), AT_SYMLINK_NOFOLLOW, &key) && FlockHolder(key) > 0;
    }
    if (!held || folderFd < 0 || attempt == kLockFileAttempts) break;
    ::usleep(kLockFileWaitUs);
  }
  if (held) {
    if (folderFd >= 0) ::close(folderFd);
    return refuse(file.fd >= 0 ? file.object : InstanceLockObject::LockFile, known ? &key : nullptr);
  }
  const int fileFd = file.fd >= 0 && fileError == 0 ? file.fd : -1;

  // What we could not open (a folder we may not read, another user's
  // kiosk.lock of mode 0600): a holder of its lock still shows in the
  // kernel's lock list. Looked up only once we hold what we could lock:
  // of two kiosks that start together, each locking what the other cannot
  // open, each that looks while the other holds its lock finds it, and the
  // one that holds the folder has waited above for the other to let go.
  const auto heldElsewhere = [&](InstanceLockObject object) {
    if (fileFd >= 0) ::close(fileFd);
    if (folderFd >= 0) ::close(folderFd);
    return refuse(object, &key);
  };
  if (folderFd < 0 && LockListKeyOf(AT_FDCWD, folder.constData(), 0, &key) && FlockHolder(key) > 0)
    return heldElsewhere(InstanceLockObject::Folder);
  if (file.fd < 0 && folderFd < 0 && result.passedOver == 0 &&
      LockListKeyOf(AT_FDCWD, lockFile.constData(), AT_SYMLINK_NOFOLLOW, &key) && FlockHolder(key) > 0)
    return heldElsewhere(InstanceLockObject::LockFile);

  if (fileFd >= 0) {
    g_fileFd = fileFd;
    g_object = file.object;
  }
  if (folderFd >= 0) {
    g_folderFd = folderFd;
    if (g_object == InstanceLockObject::None) g_object = InstanceLockObject::Folder;
  }
  // Where kiosk.lock could not be made, that says why nothing is locked: the
  // folder is one its user may well not read.
  if (g_object == InstanceLockObject::None) result.error = notMade ? notMade : folderError;
  result.object = g_object;
  return result;
}

void ReleaseInstanceLock() {
  for (int* fd : {&g_folderFd, &g_fileFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  g_object = InstanceLockObject::None;
}

}  // namespace kiosk
