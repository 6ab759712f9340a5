#include "platform/user_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace kiosk {
namespace {

QString& Override() {
  static QString folder;
  return folder;
}

QString SettingsFile() { return QDir(UserConfigFolder()).filePath(QStringLiteral("settings.ini")); }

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
  QSettings s(SettingsFile(), QSettings::IniFormat);
  const QVariant v = s.value(section + u'/' + key);
  // A value with commas in it could come back as a list from a hand-edited file.
  if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(u',');
  return v.toString();
}

bool WriteUserSetting(const QString& section, const QString& key, const QString& value) {
  if (!EnsureUserConfigFolder()) return false;
  const QString file = SettingsFile();
  const QByteArray native = QFile::encodeName(file);
  // Created 0600 first: the store's atomic rewrite keeps the mode of the file it replaces.
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  {
    QSettings s(file, QSettings::IniFormat);
    s.setValue(section + u'/' + key, value);
    s.sync();
    if (s.status() != QSettings::NoError) return false;
  }
  ::chmod(native.constData(), 0600);
  return true;
}

}  // namespace kiosk
