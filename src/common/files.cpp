/*
 * File-system helpers built on stat and errno. FileError maps an errno to a runtime error number
 * and description, which RaiseFileError throws. FileExists and FolderExists test the kind of an
 * existing path. MakeDirectory creates the missing levels of a path one at a time, logging
 * failures rather than passing them on.
 */
#include "common/files.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <utility>

#include "common/errors.h"
#include "common/log.h"
#include "common/misc.h"
#include "common/state.h"
#include "platform/file_replace.h"

namespace kiosk {
namespace {

struct stat StatOf(const QString& path, bool* ok) {
  // An empty path counts as missing without calling stat.
  struct stat st {};
  *ok = !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
  return st;
}

// The runtime error of a failed file-system call's errno.
std::pair<int, QString> FileError(int err) {
  // Example: ENOSPC gives 61 "Disk full"; any errno not listed gives 75.
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS: return {eno::PermissionDenied, QStringLiteral("Permission denied")};
    case ENOENT: return {eno::PathNotFound, QStringLiteral("Path not found")};
    case ENOSPC:
    case EDQUOT: return {eno::DiskFull, QStringLiteral("Disk full")};
    default: return {eno::PathFileAccess, QStringLiteral("Path/File access error")};
  }
}

}  // namespace

void RaiseFileError(int err) {
  const auto [number, description] = FileError(err);
  Raise(number, description);
}

void RaiseFileError(int err, const QString& path) {
  const auto [number, description] = FileError(err);
  Raise(number, description + QStringLiteral(": ") + path);
}

bool FileExists(const QString& path) {
  bool ok = false;
  const struct stat st = StatOf(path, &ok);
  // stat follows symbolic links, so a link to a regular file counts as a file, and a directory
  // gives false.
  return ok && S_ISREG(st.st_mode);
}

bool FolderExists(const QString& path) {
  bool ok = false;
  const struct stat st = StatOf(path, &ok);
  return ok && S_ISDIR(st.st_mode);
}

// Always returns an empty string. Example: "/a/b" becomes "/a/b/" with start 1; the first pass
// makes "/a", then start moves to 3 and the next pass makes "/a/b", and the loop ends once the
// whole path exists.
QString MakeDirectory(const QString& strPathName) {
  QString path = strPathName;
  int erl = 0;
  auto report = [&](const KioskError& e) {
    WriteLog(QStringLiteral("e)lib_File->MakeDirectory(strPathName:=") + path + QStringLiteral(")[") +
             QString::number(erl) + QStringLiteral("](") + QString::number(e.number()) + QStringLiteral(")") +
             e.description());
  };
  try {
    erl = 1;
    // An absolute path starts below the root.
    qsizetype start = path.startsWith(u'/') ? 1 : 0;
    erl = 2;
    if (!path.endsWith(u'/')) path += u'/';
    int created = 0;
    erl = 3;
    // Tests the path without the trailing slash that was appended above.
    while (!FolderExists(path.left(path.size() - 1))) {
      erl = 4;
      const qsizetype pos = path.indexOf(u'/', start);
      // Past the last level: what is still missing could not be made.
      if (pos < 0) break;
      const QString level = path.left(pos);
      if (!FolderExists(level)) {
        erl = 5;
        try {
          if (const int err = MakeFolder(QFile::encodeName(level), 0777)) RaiseFileError(err);
          ++created;
        } catch (const KioskError& e) {
          report(e);
          // Outside progtest a failed level stops everything; with progtest the loop moves on to
          // the next level.
          if (!G.m_ProgTest) return {};
        }
        erl = 6;
        // At most 12 levels are made per call, and WaitMs(500) runs after each one that is newly
        // made.
        if (created == 12) break;
        WaitMs(500);
      }
      erl = 7;
      start = pos + 1;
    }
  } catch (const KioskError& e) {
    report(e);
  } catch (...) {
  }
  return {};
}

}  // namespace kiosk
