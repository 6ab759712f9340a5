#pragma once
#include <sys/types.h>

#include <QString>
#include <functional>

namespace kiosk::test {

// A process of another user (uid, as root can make one) that holds an
// exclusive flock on path until this object goes; ok() false when it could
// not be had (not root, or the lock was busy).
class OtherUsersFlock {
 public:
  OtherUsersFlock(const QString& path, uid_t uid);
  ~OtherUsersFlock();
  OtherUsersFlock(const OtherUsersFlock&) = delete;
  OtherUsersFlock& operator=(const OtherUsersFlock&) = delete;

  bool ok() const { return ok_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
};

// While it lives, the calling thread's file modes bind it even as root:
// the capabilities that override them (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH) leave its effective set, as a user without them
// runs. Capabilities are per thread; the rest of the process keeps them.
class FileModesBind {
 public:
  FileModesBind();
  ~FileModesBind();
  FileModesBind(const FileModesBind&) = delete;
  FileModesBind& operator=(const FileModesBind&) = delete;

 private:
  bool dropped_ = false;
};

// Runs step on a thread of its own as user uid (its group the same
// number, no supplementary groups), which root can make one: credentials
// are per thread to the kernel, so the rest of the process stays root.
// False when the thread could not become that user (not root).
bool RunAsUser(uid_t uid, const std::function<void()>& step);

// For a child between fork and exec (system calls only): the program it
// runs is bound by file modes even as root (the overriding capabilities
// leave the bounding and inheritable sets). False when that failed.
bool BindFileModesAcrossExec();

}  // namespace kiosk::test
