#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kiosk {

// The companion caller-display program's executable names, tried in this
// order in the program folder.
QStringList CompanionNames();

// The id of the first running process of our own user whose executable file
// name equals sExeName (ignoring letter case; a name with a folder never
// matches); 0 when none does, -1 when the process list cannot be read.
int32_t IsProcessExist(const QString& sExeName);

// Ends the process at once. Ids below 1 and failures are ignored.
void KillProcess(int32_t pid);

// Stops the running companion program (when its executable is in the program
// folder) and starts it again directly, with the one argument "-SlaveMode".
void RestartCompanion();

}  // namespace kiosk
