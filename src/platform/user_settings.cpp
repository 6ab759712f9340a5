#include "platform/user_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cerrno>
#include <cstdio>

#include "platform/file_replace.h"

namespace kiosk {
namespace {

// The whole file into *bytes, opened without waiting; 0, or the errno
// (EINVAL or EISDIR for what is no regular file).
int ReadRegularFile(const QString& path, QByteArray* bytes) {
  QFile f;
  if (const int err = OpenRegularFileToRead(path, f)) return err;
  *bytes = f.readAll();
  return f.error() == QFileDevice::NoError ? 0 : EIO;
}

QString& Override() {
  static QString folder;
  return folder;
}

QString ValueOf(const QSettings& s, const QString& name) {
  const QVariant v = s.value(name);
  // A value with commas in it could come back as a list from a hand-edited file.
  if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(u',');
  return v.toString();
}

// Every key of the written file reads back as the writer holds it. What is
// on the disk is read under a name of its own: QSettings caches by name.
bool ReadsBackAs(const QSettings& written, const QString& path, const QString& file) {
  QByteArray bytes;
  if (ReadRegularFile(path, &bytes) != 0) return false;
  const QString other = TemporaryName(file);
  if (ReplaceFileContents(other, bytes, 0600) != 0) return false;
  bool same;
  {
    const QSettings check(other, QSettings::IniFormat);
    same = check.status() == QSettings::NoError && check.allKeys() == written.allKeys();
    for (const QString& k : written.allKeys()) same = same && ValueOf(check, k) == ValueOf(written, k);
  }
  QFile::remove(other);
  return same;
}

// Writes the key into a copy of the settings file, which takes the file's
// name only once it reads back whole: on a full disk QSettings can put an
// empty file in place of its own and still report success. 0, or the errno
// of the step that failed.
int WriteCopy(const QString& section, const QString& key, const QString& value) {
  if (int err = 0; !EnsureUserConfigFolder(&err)) return err ? err : EIO;
  const QString file = UserSettingsFile();
  RemoveStaleTemporaries(file);
  // A file that is there but cannot be read (no read permission, a FIFO)
  // is refused: written anew it would lose every other key.
  QByteArray current;
  if (const int err = ReadRegularFile(file, &current); err && err != ENOENT) return err;
  const QString copy = TemporaryName(file);  // also a name QSettings has not cached
  if (const int err = ReplaceFileContents(copy, current, 0600)) return err;
  bool whole;
  {
    QSettings s(copy, QSettings::IniFormat);
    // A format error is about the old content (a damaged line): what could be
    // read is written back whole. The read-back of the copy is the guard.
    const bool damaged = s.status() == QSettings::FormatError;
    s.setValue(section + u'/' + key, value);
    s.sync();
    whole = (s.status() == QSettings::NoError || (damaged && s.status() == QSettings::FormatError)) &&
            ReadsBackAs(s, copy, file);
  }
  int err = whole ? 0 : EIO;
  if (!err && ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) != 0) err = errno;
  if (err) QFile::remove(copy);
  return err;
}

}  // namespace

QString UserSettingsFile() { return QDir(UserConfigFolder()).filePath(QStringLiteral("settings.ini")); }

QString UserConfigFolder() {
  if (!Override().isEmpty()) return Override();
  // A relative XDG_CONFIG_HOME is invalid and ignored: it would put the
  // folder under whatever folder the kiosk runs in.
  QString base = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
  if (!QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
  return QDir(base).filePath(QStringLiteral("fsPelvo"));
}

void SetUserConfigFolder(const QString& folder) {
  Override() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

bool EnsureUserConfigFolder(int* error) {
  const auto fail = [&](int err) {
    if (error) *error = err;
    return false;
  };
  const QString folder = UserConfigFolder();
  const QByteArray native = QFile::encodeName(folder);
  // The levels above it that are missing (~/.config), top down.
  QStringList missing;
  for (QFileInfo up(QFileInfo(folder).absolutePath()); !up.isRoot() && !up.exists();
       up.setFile(up.absolutePath()))
    missing.prepend(up.absoluteFilePath());
  for (const QString& level : missing) MakeFolder(QFile::encodeName(level), 0777);
  if (const int err = MakeFolder(native, 0700); err && err != EEXIST) return fail(err);
  struct stat st {};
  if (::lstat(native.constData(), &st) != 0) return fail(errno);
  if (!S_ISDIR(st.st_mode)) return fail(ENOTDIR);
  if (st.st_uid != ::getuid()) return fail(EPERM);
  // Closed to others, and open to us: one made under an odd umask, by an
  // earlier version say, would keep us out of it.
  if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) return fail(errno);
  return true;
}

QString ReadUserSetting(const QString& section, const QString& key) {
  // QSettings opens by name and would wait on a FIFO: only a regular file is
  // read. Between the test and its opening only this user (or root) can put
  // anything else there, in a folder closed to others.
  if (!QFileInfo(UserSettingsFile()).isFile()) return {};
  const QSettings s(UserSettingsFile(), QSettings::IniFormat);
  return ValueOf(s, section + u'/' + key);
}

bool WriteUserSetting(const QString& section, const QString& key, const QString& value, int* error) {
  const int err = WriteCopy(section, key, value);
  if (error) *error = err;
  return err == 0;
}

}  // namespace kiosk
