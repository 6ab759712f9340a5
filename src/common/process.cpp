#include "common/process.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <vector>

#include "common/errors.h"
#include "common/files.h"
#include "common/log.h"
#include "common/state.h"
#include "platform/program_folder.h"

namespace kiosk {
namespace {

// The executable file name of a process, "" when it cannot be read (another
// user's process, a zombie, a kernel thread).
QString ExecutableName(const QString& procEntry) {
  const QByteArray link = QFile::encodeName(procEntry + QStringLiteral("/exe"));
  char buffer[4096];
  const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  QString target = QFile::decodeName(QByteArray(buffer, n));
  const QString deleted = QStringLiteral(" (deleted)");
  if (target.endsWith(deleted)) target.chop(deleted.size());
  return target.mid(target.lastIndexOf(u'/') + 1);
}

}  // namespace

QStringList CompanionNames() { return {QStringLiteral("뮤타벨.exe"), QStringLiteral("!!뮤타벨.exe")}; }

int32_t IsProcessExist(const QString& sExeName) {
  int erl = 0;
  try {
    erl = 1;
    QDir proc(QStringLiteral("/proc"));
    if (!proc.exists()) Raise(eno::PathNotFound, QStringLiteral("Path not found"));
    std::vector<int32_t> pids;
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      bool number = false;
      const int32_t pid = entry.toInt(&number);
      if (number && pid > 0) pids.push_back(pid);
    }
    std::sort(pids.begin(), pids.end());
    erl = 2;
    const QString wanted = sExeName.toLower();
    erl = 3;
    const uid_t me = ::getuid();
    for (const int32_t pid : pids) {
      const QString entry = QStringLiteral("/proc/") + QString::number(pid);
      struct stat st {};
      if (::stat(QFile::encodeName(entry).constData(), &st) != 0 || st.st_uid != me) continue;
      const QString name = G.m_Util.CutAtNul(ExecutableName(entry)).toLower();
      if (!name.isEmpty() && name == wanted) return pid;
    }
    return 0;
  } catch (const KioskError& e) {
    WriteLog(QStringLiteral("E)lib_misc->IsProcessExist(sExeName:=") + sExeName + QStringLiteral(")[Erl:=") +
             QString::number(erl) + QStringLiteral("](Eno:=") + QString::number(e.number()) + QStringLiteral(")") +
             e.description());
  } catch (...) {
  }
  return -1;
}

void KillProcess(int32_t pid) {
  // kill(0) and kill(-1) would signal our whole group or every process of ours.
  if (pid <= 0) return;
  ::kill(pid_t(pid), SIGKILL);
}

void RestartCompanion() {
  try {
    const QStringList names = CompanionNames();
    QString name = names[0];
    QString path = QDir(ProgramFolder()).filePath(name);
    if (!FileExists(path)) {
      name = names[1];
      path = QDir(ProgramFolder()).filePath(name);
    }
    if (!FileExists(path)) return;
    const int32_t pid = IsProcessExist(name);
    if (pid > 0) {
      KillProcess(pid);
      WriteLog(QStringLiteral("Prepare ... kill ") + name + QStringLiteral(" (PID ") + QString::number(pid) +
               QStringLiteral(")"));
    }
    // Started directly, no shell: the path and the argument reach it unchanged.
    QProcess::startDetached(path, {QStringLiteral("-SlaveMode")});
  } catch (...) {
  }
}

}  // namespace kiosk
