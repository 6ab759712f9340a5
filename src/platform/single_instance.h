#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <sys/types.h>

namespace kiosk {

// The one-instance lock: exclusive flocks, held for the rest of the
// process, on objects chosen from the program folder alone:
//  - the program folder itself, opened read-only as a directory: the lock
//    that every kiosk of the folder shares, whichever user runs it (this
//    works on a read-only mount too);
//  - "kiosk.lock" in the program folder as well, made with mode 0644 (it
//    bears its name only once it has that mode) so that a user who may
//    write the folder but not read it locks the same file (a kiosk of an
//    earlier version holds only that); where it cannot be opened to write
//    (another user's, or a read-only folder), it is opened read-only (flock
//    needs no write access). One that is no regular file (a FIFO, a folder,
//    a socket, a link) is passed over.
// Where the folder or a regular kiosk.lock cannot be opened (another user's
// of mode 0600), a holder of its lock in the kernel's lock list still
// refuses the start; that is looked up once the rest is locked. A kiosk
// that holds the folder and finds kiosk.lock held tries it again for up to
// a second before it refuses (its holder may be a kiosk that may not read
// the folder, and refuses on finding it held); one refused at the folder
// refuses at once. kiosk.lock is made in place only where link() says the
// filesystem makes no links, and then with its mode from the start. Links are
// never followed and opening never waits. The kernel drops the locks when
// the process ends, however it ends, so a crash leaves no stale lock
// behind. Every descriptor is close-on-exec: a program that we start
// cannot keep the lock.
enum class InstanceLockObject { None, LockFile, ReadOnlyLockFile, Folder };

struct InstanceLockResult {
  // False when another instance holds the lock.
  bool ours = true;
  // What was locked, or found locked: LockFile or ReadOnlyLockFile when
  // kiosk.lock was (the folder is then locked too where it can be; LockFile
  // also for one found held in the kernel's lock list), Folder when only the
  // folder was; None when nothing could be opened or locked, and the
  // program goes on without a lock.
  InstanceLockObject object = InstanceLockObject::None;
  // object None: why nothing could be locked: why kiosk.lock could not be
  // made where none stood (a full disk, a disk error, no thread to make it
  // in place), else why the folder could not be locked.
  int error = 0;
  // kiosk.lock was there but no regular file: its file type (S_IFIFO,
  // S_IFDIR, S_IFSOCK, S_IFLNK...), and it was passed over; 0 otherwise.
  mode_t passedOver = 0;
  // Held by a process of another user: that process (holderPid 0 when the
  // holder is ours or unknown).
  pid_t holderPid = 0;
  uid_t holderUid = 0;
};

// Takes the lock (nothing changes when this process holds it already).
InstanceLockResult AcquireInstanceLock();

// Gives the lock up (tests; the program keeps it until it ends).
void ReleaseInstanceLock();

// The lock file of the current program folder.
QString InstanceLockFile();

// How the kernel's lock list (/proc/locks) names a file: the device of its
// filesystem and its inode. The device is the one the mount table gives:
// on btrfs, stat's device numbers name the subvolume instead (and the list
// cannot tell subvolumes apart, whose inode numbers repeat).
struct LockListKey {
  unsigned major = 0, minor = 0;
  unsigned long long inode = 0;
};
// The process that holds an flock on key in locks (the text of /proc/locks);
// 0 when none does.
pid_t FlockHolderIn(const QByteArray& locks, const LockListKey& key);
// The device of the mount mountId in mountinfo (the text of
// /proc/self/mountinfo); false when it is not listed.
bool MountDeviceIn(const QByteArray& mountinfo, uint64_t mountId, unsigned* major, unsigned* minor);

}  // namespace kiosk
