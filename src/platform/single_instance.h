#pragma once
#include <QString>
#include <sys/types.h>

namespace kiosk {

// The one-instance lock: one exclusive flock, held for the rest of the
// process, on an object chosen from the program folder alone:
//  - "kiosk.lock" in the program folder, made with mode 0600, so that no
//    other user can open it and so none can hold it;
//  - where the folder cannot be written, an existing kiosk.lock opened
//    read-only (flock needs no write access);
//  - where no kiosk.lock can be opened, or what stands there is no regular
//    file (a FIFO, a folder), the program folder itself, opened read-only as
//    a directory (this works on a read-only mount too).
// Links are never followed and opening never waits. The kernel drops the
// lock when the process ends, however it ends, so a crash leaves no stale
// lock behind. Every descriptor is close-on-exec: a program that we start
// cannot keep the lock.
enum class InstanceLockObject { None, LockFile, ReadOnlyLockFile, Folder };

struct InstanceLockResult {
  // False when another instance holds the lock.
  bool ours = true;
  // What was locked, or found locked; None when nothing could be opened or
  // locked, and the program goes on without a lock.
  InstanceLockObject object = InstanceLockObject::None;
  // object None: the error of the last attempt.
  int error = 0;
  // kiosk.lock was there but no regular file: its file type (S_IFIFO,
  // S_IFDIR...), and it was passed over; 0 otherwise.
  mode_t passedOver = 0;
  // Held on the program folder by a process of another user: that process
  // (holderPid 0 when the holder is ours or unknown).
  pid_t holderPid = 0;
  uid_t holderUid = 0;
};

// Takes the lock (nothing changes when this process holds it already).
InstanceLockResult AcquireInstanceLock();

// Gives the lock up (tests; the program keeps it until it ends).
void ReleaseInstanceLock();

// The lock file of the current program folder.
QString InstanceLockFile();

}  // namespace kiosk
