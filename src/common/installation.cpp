/*
 * Reads the installation settings in install.ini in the program folder and checks them before
 * anyone uses them. ReadServerSettings reads each [Server] key through ReadInstallation. It
 * reduces both base addresses with CheckedBaseUrl, resolves CaFile against the program folder and
 * maps Charset through ParseCharset, which falls back to UTF-8 when CharsetLabel knows no such
 * label.
 */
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
  // StrictMode rejects a loosely written address outright, so it never gets repaired into some
  // other host.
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

std::optional<WireCharset> CharsetLabel(const QString& label) {
  QString v = label.trimmed();
  // Only one pair of quotes is removed, and the text is trimmed again inside it: "\" UTF-8 \""
  // becomes "utf-8".
  if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"')) v = v.mid(1, v.size() - 2).trimmed();
  v = v.toLower();
  // The labels browsers read as EUC-KR (which they decode as code page 949),
  // and spellings Korean servers use besides.
  static const char16_t* const kCp949[] = {
      u"euc-kr",         u"cseuckr", u"csksc56011987", u"iso-ir-149",    u"korean", u"ks_c_5601-1987",
      u"ks_c_5601-1989", u"ksc5601", u"ksc_5601",      u"windows-949",   u"x-windows-949",
      u"euckr",          u"euc_kr",  u"cp949",         u"949",           u"uhc"};
  static const char16_t* const kUtf8[] = {u"utf-8",         u"utf8",          u"unicode-1-1-utf-8",
                                          u"unicode11utf8", u"unicode20utf8", u"x-unicode20utf8"};
  for (const char16_t* l : kCp949)
    if (v == QStringView(l)) return WireCharset::Cp949;
  for (const char16_t* l : kUtf8)
    if (v == QStringView(l)) return WireCharset::Utf8;
  return std::nullopt;
}

WireCharset ParseCharset(const QString& value) { return CharsetLabel(value).value_or(WireCharset::Utf8); }

ServerSettings ReadServerSettings() {
  const QString section = QString::fromUtf16(설치키::서버);
  auto read = [&](const char16_t* key) { return ReadInstallation(section, QString::fromUtf16(key)); };
  ServerSettings s;
  s.httpsBase = CheckedBaseUrl(read(설치키::BaseUrl), QStringLiteral("https"));
  s.httpBase = CheckedBaseUrl(read(설치키::HttpBaseUrl), QStringLiteral("http"));
  // Read through ToLong, so "1" and "1.0" allow the fallback, while "true" (ToLong gives -1) and
  // "yes" (0) do not.
  s.allowHttpFallback = ToLong(read(설치키::AllowHttpFallback)) == 1;
  const QString ca = read(설치키::CaFile);
  // absoluteFilePath keeps an absolute path as it is and resolves a relative one against the
  // program folder.
  if (!ca.isEmpty()) s.caFile = QDir(ProgramFolder()).absoluteFilePath(ca);
  s.charset = ParseCharset(read(설치키::Charset));
  return s;
}

}  // namespace kiosk
