/*
 * Lets tests act as another user and make file modes bind for root. OtherUsersFlock forks a child
 * that locks a path, drops to the given uid and reports over a pipe; its destructor kills and
 * reaps the child. FileModesBind clears the DAC override and read-search capabilities from the
 * effective set for its lifetime, and restores them from the permitted set afterwards.
 * BindFileModesAcrossExec removes both from the bounding and inheritable sets. RunAsUser changes
 * credentials on one short-lived thread only.
 */
#include "support/other_user.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <thread>

namespace kiosk::test {

OtherUsersFlock::OtherUsersFlock(const QString& path, uid_t uid) {
  // Without root no child is forked.
  if (::geteuid() != 0) return;
  const QByteArray native = QFile::encodeName(path);
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only system calls from here: the parent has threads.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::close(ready[0]);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    // The lock is taken before the uid changes, so the new user never needs to open the path.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) ::_exit(1);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0) ::_exit(1);
    ::prctl(PR_SET_DUMPABLE, 1);  // a changed uid makes it undumpable, and /proc shows undumpable ones as root's
    // The byte tells the parent that the lock and the switch both held. An earlier _exit closes
    // the write end instead, and the parent's read then returns 0.
    if (::write(ready[1], "1", 1) != 1) ::_exit(1);
    while (true) ::pause();
  }
  ::close(ready[1]);
  char c = 0;
  ssize_t n;
  do {
    n = ::read(ready[0], &c, 1);
  } while (n < 0 && errno == EINTR);
  ::close(ready[0]);
  ok_ = pid_ > 0 && n == 1;
}

OtherUsersFlock::~OtherUsersFlock() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

namespace {
// Both capabilities are below 32, so they sit in data[0].
constexpr unsigned kModeOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool ChangeEffective(bool on) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  if (on)
    data[0].effective |= data[0].permitted & kModeOverrides;
  else
    data[0].effective &= ~kModeOverrides;
  return ::syscall(SYS_capset, &header, data) == 0;
}
}  // namespace

FileModesBind::FileModesBind() { dropped_ = ChangeEffective(false); }

bool BindFileModesAcrossExec() {
  if (::geteuid() != 0) return true;
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
    if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  data[0].inheritable &= ~kModeOverrides;
  return ::syscall(SYS_capset, &header, data) == 0;
}

bool RunAsUser(uid_t uid, const std::function<void()>& step) {
  bool became = false;
  std::thread([&] {
    // The system calls themselves: glibc's wrappers change every thread.
    became = ::syscall(SYS_setgroups, 0, nullptr) == 0 && ::syscall(SYS_setresgid, uid, uid, uid) == 0 &&
             ::syscall(SYS_setresuid, uid, uid, uid) == 0;
    // The step runs only under the new credentials, on this thread alone.
    if (became) step();
  }).join();
  return became;
}

FileModesBind::~FileModesBind() {
  // Sets back only what the constructor managed to drop.
  if (dropped_) ChangeEffective(true);
}

}  // namespace kiosk::test
