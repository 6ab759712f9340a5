#include "platform/user_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>

#include "platform/file_replace.h"

namespace kiosk {
namespace {

QString& Override() {
  static QString folder;
  return folder;
}

QString SettingsFile() { return QDir(UserConfigFolder()).filePath(QStringLiteral("settings.ini")); }

QString ValueOf(const QSettings& s, const QString& name) {
  const QVariant v = s.value(name);
  // A value with commas in it could come back as a list from a hand-edited file.
  if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(u',');
  return v.toString();
}

// Every key of the written file reads back as the writer holds it. What is
// on the disk is read under a name of its own: QSettings caches by name.
bool ReadsBackAs(const QSettings& written, const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QString other = path + QStringLiteral(".check");
  if (ReplaceFileContents(other, f.readAll(), 0600) != 0) return false;
  bool same;
  {
    const QSettings check(other, QSettings::IniFormat);
    same = check.status() == QSettings::NoError && check.allKeys() == written.allKeys();
    for (const QString& k : written.allKeys()) same = same && ValueOf(check, k) == ValueOf(written, k);
  }
  QFile::remove(other);
  return same;
}

}  // namespace

QString UserConfigFolder() {
  if (!Override().isEmpty()) return Override();
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
  return QDir(base).filePath(QStringLiteral("fsPelvo"));
}

void SetUserConfigFolder(const QString& folder) {
  Override() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

bool EnsureUserConfigFolder() {
  const QString folder = UserConfigFolder();
  const QByteArray native = QFile::encodeName(folder);
  QDir().mkpath(QFileInfo(folder).absolutePath());
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) return false;
  return true;
}

QString ReadUserSetting(const QString& section, const QString& key) {
  if (!QFileInfo(SettingsFile()).isFile()) return {};
  const QSettings s(SettingsFile(), QSettings::IniFormat);
  return ValueOf(s, section + u'/' + key);
}

bool WriteUserSetting(const QString& section, const QString& key, const QString& value) {
  if (!EnsureUserConfigFolder()) return false;
  const QString file = SettingsFile();
  // On a full disk QSettings can put an empty file in place of its own and
  // still report success. So it rewrites a copy, which takes the file's name
  // only once it reads back whole.
  QByteArray current;
  if (QFile f(file); f.open(QIODevice::ReadOnly)) current = f.readAll();
  const QString copy =
      file + u'.' + QString::number(QRandomGenerator::global()->generate64(), 36);  // a name QSettings has not cached
  bool ok = ReplaceFileContents(copy, current, 0600) == 0;
  if (ok) {
    QSettings s(copy, QSettings::IniFormat);
    // A format error is about the old content (a damaged line): what could be
    // read is written back whole. The read-back of the copy is the guard.
    const bool damaged = s.status() == QSettings::FormatError;
    s.setValue(section + u'/' + key, value);
    s.sync();
    ok = (s.status() == QSettings::NoError || (damaged && s.status() == QSettings::FormatError)) &&
         ReadsBackAs(s, copy);
  }
  ok = ok && ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) == 0;
  if (!ok) QFile::remove(copy);
  return ok;
}

}  // namespace kiosk
