#include "common/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

#include "common/errors.h"
#include "common/files.h"
#include "common/log.h"
#include "common/state.h"
#include "platform/program_folder.h"

namespace kiosk {
namespace {

QString& TableFolder() {
  static QString folder = QStringLiteral("/proc");
  return folder;
}

enum class Read { Ok, Missing, Failed };

// Missing: the file is not there (the process has gone, or has no such
// record, as a zombie's executable); Failed: any other error.
Read Outcome(int err) { return err == ENOENT || err == ESRCH ? Read::Missing : Read::Failed; }

Read ReadRecord(const QString& path, QByteArray* out) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Outcome(errno);
  out->clear();
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return Outcome(err);
    }
    if (n == 0) break;
    out->append(buffer, n);
    if (out->size() >= 65536) break;  // argv[0] lies at the start
  }
  ::close(fd);
  return Read::Ok;
}

Read ReadLinkRecord(const QString& path, QByteArray* out) {
  char buffer[4096];
  const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer - 1);
  if (n < 0) return Outcome(errno);
  *out = QByteArray(buffer, n);
  return Read::Ok;
}

QString FileNameOf(const QByteArray& path) {
  const QString p = QFile::decodeName(path);
  return p.mid(p.lastIndexOf(u'/') + 1);
}

// Whether the process of a table entry goes by the lower-case name wanted.
// A script's executable is its interpreter and a launcher's is another
// program: their own names show only in argv[0] or in the kernel's name
// (the script's file name). Processes that have ended, zombies included,
// never match. Raises when the process is there but none of its names can
// be read.
bool GoesBy(const QString& entry, const QString& wanted) {
  QByteArray stat;
  const Read state = ReadRecord(entry + QStringLiteral("/stat"), &stat);
  if (state == Read::Missing) return false;
  if (state == Read::Ok) {
    // "pid (name) S ...": the name may hold blanks and parentheses.
    const qsizetype close = stat.lastIndexOf(')');
    const char s = close >= 0 && close + 2 < stat.size() ? stat[close + 2] : '?';
    if (s == 'Z' || s == 'X' || s == 'x') return false;
  }
  bool anyRead = false, failed = state == Read::Failed;
  auto matches = [&](Read r, const QString& name) {
    anyRead = anyRead || r == Read::Ok;
    failed = failed || r == Read::Failed;
    return r == Read::Ok && !name.isEmpty() && G.m_Util.CutAtNul(name).toLower() == wanted;
  };

  QByteArray exe;
  Read r = ReadLinkRecord(entry + QStringLiteral("/exe"), &exe);
  const QByteArray deleted = " (deleted)";
  if (exe.endsWith(deleted)) exe.chop(deleted.size());
  if (matches(r, FileNameOf(exe))) return true;

  QByteArray cmdline;
  r = ReadRecord(entry + QStringLiteral("/cmdline"), &cmdline);
  const qsizetype nul = cmdline.indexOf('\0');
  if (matches(r, FileNameOf(nul >= 0 ? cmdline.left(nul) : cmdline))) return true;

  QByteArray comm;
  r = ReadRecord(entry + QStringLiteral("/comm"), &comm);
  if (comm.endsWith('\n')) comm.chop(1);
  if (matches(r, QFile::decodeName(comm))) return true;

  if (failed && !anyRead) Raise(eno::PathFileAccess, QStringLiteral("Path/File access error"));
  return false;
}

}  // namespace

QStringList CompanionNames() { return {QStringLiteral("뮤타벨.exe"), QStringLiteral("!!뮤타벨.exe")}; }

void SetProcessTableFolder(const QString& folder) {
  TableFolder() = folder.isEmpty() ? QStringLiteral("/proc") : folder;
}

int32_t IsProcessExist(const QString& sExeName) {
  int32_t result = 0;
  int erl = 0;
  // Reports a failure; true when the lookup goes on with its next statement.
  auto failure = [&](int number, const QString& description) {
    WriteLog(QStringLiteral("E)lib_misc->IsProcessExist(sExeName:=") + sExeName + QStringLiteral(")[Erl:=") +
             QString::number(erl) + QStringLiteral("](Eno:=") + QString::number(number) + QStringLiteral(")") +
             description);
    result = -1;
    return G.m_ProgTest;
  };
  auto statement = [&](int n, auto&& body) {
    erl = n;
    try {
      body();
      return true;
    } catch (const KioskError& e) {
      return failure(e.number(), e.description());
    } catch (const std::bad_alloc&) {
      return failure(eno::OutOfMemory, QStringLiteral("Out of memory"));
    } catch (...) {
      result = -1;
      return false;
    }
  };

  std::vector<int32_t> pids;
  const bool taken = statement(1, [&] {
    const QDir table(TableFolder());
    if (!table.exists()) Raise(eno::PathNotFound, QStringLiteral("Path not found"));
    if (!table.isReadable()) Raise(eno::PermissionDenied, QStringLiteral("Permission denied"));
    for (const QString& entry : table.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      bool number = false;
      const int32_t pid = entry.toInt(&number);
      if (number && pid > 0) pids.push_back(pid);
    }
    std::sort(pids.begin(), pids.end());
  });
  if (!taken) return result;
  QString wanted;
  if (!statement(2, [&] { wanted = sExeName.toLower(); })) return result;
  const uid_t me = ::getuid();
  for (const int32_t pid : pids) {
    bool found = false;
    const bool goOn = statement(3, [&] {
      const QString entry = TableFolder() + u'/' + QString::number(pid);
      struct stat st {};
      if (::stat(QFile::encodeName(entry).constData(), &st) != 0 || st.st_uid != me) return;
      found = GoesBy(entry, wanted);
    });
    if (!goOn) return result;
    if (found) return pid;
  }
  return result;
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
