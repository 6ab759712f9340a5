#pragma once
#include <QString>

namespace kiosk {

// The one-instance lock: an exclusive flock on "kiosk.lock" in the program
// folder, held for the rest of the process. The kernel drops it when the
// process ends, however it ends, so a crash leaves no stale lock behind.
// An existing lock file in a read-only program folder is locked through a
// read-only descriptor; where none exists and none can be made, the lock is
// taken in the user's runtime folder under a name made from the program
// folder's path, so one kiosk per program folder still holds.
//
// True when this process holds the lock (also when it already did); false
// when another instance holds it. Only when no lock file can be opened
// anywhere does the program go on without one.
bool AcquireInstanceLock();

// Gives the lock up (tests; the program keeps it until it ends).
void ReleaseInstanceLock();

// The lock file of the current program folder.
QString InstanceLockFile();

// The stand-in lock file of the current program folder in the user's runtime
// folder: $XDG_RUNTIME_DIR when it is a folder of the user's own that no
// one else can write to, else the private folder "kiosk-<uid>" (mode 0700)
// in the temporary folder. "" when neither can be had.
QString RuntimeInstanceLockFile();

}  // namespace kiosk
