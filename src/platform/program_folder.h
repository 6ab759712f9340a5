#pragma once
#include <QString>

namespace kiosk {

// The folder of the running executable. Everything the kiosk keeps lives here.
QString ProgramFolder();

// Tests point the program at a temporary folder; an empty text restores the
// executable's own folder.
void SetProgramFolder(const QString& folder);

// A file directly in the program folder.
QString ProgramFile(const QString& name);

}  // namespace kiosk
