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
int g_fd = -1;
InstanceLockObject g_object = InstanceLockObject::None;

struct Opened {
  int fd = -1;
  InstanceLockObject object = InstanceLockObject::None;
};

// kiosk.lock is opened without waiting (opening a FIFO to read waits for a
// writer) and taken only when it is a regular file; anything else there is
// passed over for the folder. *passedOver: that thing's file type.
Opened OpenLockObject(mode_t* passedOver) {
  const QByteArray file = QFile::encodeName(InstanceLockFile());
  int fd = OpenRegularFile(file, O_RDWR | O_CREAT | O_NOFOLLOW, 0600, passedOver);
  if (fd >= 0) return {fd, InstanceLockObject::LockFile};
  if (*passedOver == 0) fd = OpenRegularFile(file, O_RDONLY | O_NOFOLLOW, 0, passedOver);
  if (fd >= 0) return {fd, InstanceLockObject::ReadOnlyLockFile};
  fd = ::open(QFile::encodeName(ProgramFolder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) return {fd, InstanceLockObject::Folder};
  return {};
}

// The process that holds the flock on fd's file, from the kernel's lock
// list ("1: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF";
// waiters carry "->" before the kind); 0 when it is not listed.
pid_t FlockHolder(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return 0;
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
  if (g_fd >= 0) {
    result.object = g_object;
    return result;
  }
  const Opened opened = OpenLockObject(&result.passedOver);
  if (opened.fd < 0) {
    result.error = errno;
    return result;
  }
  int r;
  do {
    r = ::flock(opened.fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    result.error = errno;
    if (result.error == EWOULDBLOCK) {
      result.ours = false;
      result.object = opened.object;
      // Anyone who may read the folder can lock it: tell who, when it is not us.
      if (opened.object == InstanceLockObject::Folder) {
        const pid_t holder = FlockHolder(opened.fd);
        uid_t user = 0;
        if (holder > 0 && ProcessUser(holder, &user) && user != ::getuid()) {
          result.holderPid = holder;
          result.holderUid = user;
        }
      }
    }
    ::close(opened.fd);
    return result;
  }
  g_fd = opened.fd;
  g_object = opened.object;
  result.object = opened.object;
  return result;
}

void ReleaseInstanceLock() {
  if (g_fd < 0) return;
  ::close(g_fd);
  g_fd = -1;
  g_object = InstanceLockObject::None;
}

}  // namespace kiosk
