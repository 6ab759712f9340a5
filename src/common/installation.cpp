#include "common/installation.h"

#include "common/ini.h"
#include "platform/program_folder.h"

namespace kiosk {

QString InstallationFile() { return ProgramFile(QStringLiteral("install.ini")); }

QString ReadInstallation(const QString& section, const QString& key) {
  return ReadIni(section, key, InstallationFile());
}

}  // namespace kiosk
