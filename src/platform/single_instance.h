#pragma once
#include <QString>

namespace kiosk {

// The one-instance lock: an exclusive flock on "kiosk.lock" in the program
// folder, held for the rest of the process. The kernel drops it when the
// process ends, however it ends, so a crash leaves no stale lock behind.
//
// True when this process holds the lock (also when it already did); false
// when another instance holds it. A lock file that cannot be opened at all
// (a read-only program folder) does not stop the program.
bool AcquireInstanceLock();

// Gives the lock up (tests; the program keeps it until it ends).
void ReleaseInstanceLock();

// The lock file of the current program folder.
QString InstanceLockFile();

}  // namespace kiosk
