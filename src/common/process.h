#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kiosk {

// The companion caller-display program's executable names, tried in this
// order in the program folder.
QStringList CompanionNames();

// The id of the first running process of our own user that goes by the file
// name sExeName (ignoring letter case; a name with a folder never matches):
// the file name of its executable, else of its argv[0], else its kernel
// process name. 0 when none does; -1 after a failure (logged), unless
// "-progtest" lets the walk go on and a later process matches.
int32_t IsProcessExist(const QString& sExeName);

// Tests point the lookup at a folder laid out like /proc; "" restores /proc.
void SetProcessTableFolder(const QString& folder);

// Ends the process at once. Ids below 1 and failures are ignored.
void KillProcess(int32_t pid);

// Stops the running companion program (when its executable is in the program
// folder) and starts it again directly, with the one argument "-SlaveMode".
void RestartCompanion();

}  // namespace kiosk
