/*
 * Resolves the program folder. A folder set through SetProgramFolder, stored as an absolute path,
 * wins; otherwise the executable's folder is used.
 */
#include "platform/program_folder.h"

#include <QDir>
#include <QFileInfo>

namespace kiosk {
namespace {
QString& Override() {
  static QString folder;
  return folder;
}

QString ExecutableFolder() {
  // Worked out once, on the first call; later changes of the working directory do not move it.
  static const QString folder = [] {
    QFileInfo exe(QStringLiteral("/proc/self/exe"));
    QString target = exe.symLinkTarget();
    // If the /proc/self/exe link cannot be read, the working directory at that first call is used
    // instead.
    if (target.isEmpty()) return QDir::currentPath();
    return QFileInfo(target).absolutePath();
  }();
  return folder;
}
}  // namespace

QString ProgramFolder() {
  const QString& o = Override();
  return o.isEmpty() ? ExecutableFolder() : o;
}

void SetProgramFolder(const QString& folder) {
  Override() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString ProgramFile(const QString& name) { return QDir(ProgramFolder()).filePath(name); }

}  // namespace kiosk
