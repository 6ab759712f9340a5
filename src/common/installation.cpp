#include "common/installation.h"

#include <QDir>
#include <QUrl>

#include "common/ini.h"
#include "common/misc.h"
#include "platform/program_folder.h"

namespace kiosk {

QString InstallationFile() { return ProgramFile(QStringLiteral("install.ini")); }

QString ReadInstallation(const QString& section, const QString& key) {
  return ReadIni(section, key, InstallationFile());
}

QString CheckedBaseUrl(const QString& value, const QString& scheme) {
  const QUrl url(value.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().compare(scheme, Qt::CaseInsensitive) != 0) return {};
  if (url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) return {};
  if (!url.path().isEmpty() && url.path() != u"/") return {};
  QUrl base;
  base.setScheme(scheme.toLower());
  base.setHost(url.host());
  base.setPort(url.port());
  return base.toString();
}

WireCharset ParseCharset(const QString& value) {
  const QString v = value.trimmed().toUpper();
  if (v == u"CP949" || v == u"EUC-KR" || v == u"949" || v == u"UHC") return WireCharset::Cp949;
  return WireCharset::Utf8;
}

ServerSettings ReadServerSettings() {
  const QString section = QString::fromUtf16(설치키::서버);
  auto read = [&](const char16_t* key) { return ReadInstallation(section, QString::fromUtf16(key)); };
  ServerSettings s;
  s.httpsBase = CheckedBaseUrl(read(설치키::BaseUrl), QStringLiteral("https"));
  s.httpBase = CheckedBaseUrl(read(설치키::HttpBaseUrl), QStringLiteral("http"));
  s.allowHttpFallback = ToLong(read(설치키::AllowHttpFallback)) == 1;
  const QString ca = read(설치키::CaFile);
  if (!ca.isEmpty()) s.caFile = QDir(ProgramFolder()).absoluteFilePath(ca);
  s.charset = ParseCharset(read(설치키::Charset));
  return s;
}

}  // namespace kiosk
