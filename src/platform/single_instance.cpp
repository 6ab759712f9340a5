#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// kiosk.lock is opened without waiting (opening a FIFO to read waits for a
// writer) and taken only when it is a regular file; anything else there (a
// FIFO, a folder, a socket, a link) is passed over. *passedOver: that
// thing's file type. A regular file we may not open (another user's, mode
// 0600) is passed over quietly: the folder's lock decides.
Opened OpenLockFile(mode_t* passedOver) {
  const QByteArray file = QFile::encodeName(InstanceLockFile());
  int fd = OpenRegularFile(file, O_RDWR | O_CREAT | O_NOFOLLOW, 0600, passedOver);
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

// The process that holds the flock on the file st describes, from the
// kernel's lock list ("1: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode>
// 0 EOF"; waiters carry "->" before the kind); 0 when it is not listed.
pid_t FlockHolder(const struct stat& st) {
  FILE* locks = std::fopen("/proc/locks", "re");
  if (!locks) return 0;
  pid_t holder = 0;
  char line[256];
  while (holder == 0 && std::fgets(line, sizeof line, locks)) {
    char kind[16] = {};
    long pid = 0;
    unsigned major_ = 0, minor_ = 0;
    unsigned long long inode = 0;
    if (std::sscanf(line, "%*d: %15s %*s %*s %ld %x:%x:%llu", kind, &pid, &major_, &minor_, &inode) == 5 &&
        std::strcmp(kind, "FLOCK") == 0 && major_ == major(st.st_dev) && minor_ == minor(st.st_dev) &&
        inode == st.st_ino && pid > 0)
      holder = pid_t(pid);
  }
  std::fclose(locks);
  return holder;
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

QString InstanceLockFile() { return ProgramFile(QStringLiteral("kiosk.lock")); }

InstanceLockResult AcquireInstanceLock() {
  InstanceLockResult result;
  if (g_folderFd >= 0 || g_fileFd >= 0) {
    result.object = g_object;
    return result;
  }
  // Refused: what was found locked, and the holder when it is another user's.
  const auto refuse = [&](InstanceLockObject object, const struct stat* folder) {
    result.ours = false;
    result.object = object;
    const pid_t holder = folder ? FlockHolder(*folder) : 0;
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
  struct stat folderStat {};
  if (folderFd >= 0 && !TryLock(folderFd, &folderError)) {
    const bool held = folderError == EWOULDBLOCK;
    if (held) ::fstat(folderFd, &folderStat);
    ::close(folderFd);
    folderFd = -1;
    if (held) return refuse(InstanceLockObject::Folder, &folderStat);
  }
  // A folder we may not read: a holder of its lock still shows in the
  // kernel's lock list.
  if (folderFd < 0 && ::stat(folder.constData(), &folderStat) == 0 && FlockHolder(folderStat) > 0)
    return refuse(InstanceLockObject::Folder, &folderStat);

  // kiosk.lock as well, where it can be had: a kiosk of an earlier version
  // holds that alone.
  const Opened file = OpenLockFile(&result.passedOver);
  int fileError = 0;
  if (file.fd >= 0 && !TryLock(file.fd, &fileError)) {
    ::close(file.fd);
    if (fileError == EWOULDBLOCK) {
      if (folderFd >= 0) ::close(folderFd);
      return refuse(file.object, nullptr);
    }
  } else if (file.fd >= 0) {
    g_fileFd = file.fd;
    g_object = file.object;
  }
  if (folderFd >= 0) {
    g_folderFd = folderFd;
    if (g_object == InstanceLockObject::None) g_object = InstanceLockObject::Folder;
  }
  if (g_object == InstanceLockObject::None) result.error = folderError;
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
