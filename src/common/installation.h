#pragma once
#include <QString>
#include <optional>

namespace kiosk {

// The installation settings: install.ini in the program folder (not the
// configuration file, whose key table is shared with the companion program).
//
//   [Server]
//   BaseUrl=https://store.example:8443      ; https base address, no final "/"
//   HttpBaseUrl=http://store.example:8080   ; base address of the http fallback
//   AllowHttpFallback=0                     ; 1 allows the http fallback of the login
//   CaFile=/etc/kiosk/store-ca.pem          ; optional extra certificate authority
//   Charset=UTF-8                           ; UTF-8 or CP949, of request bodies; a reply is
//                                           ; read by the first of its own charset, this one
//                                           ; and the other that its bytes are valid in (a
//                                           ; character cut at the very end allowed), else
//                                           ; by the one with fewer bad bytes
//   [Serial]
//   COM3=/dev/ttyUSB0                       ; device of a port; default /dev/ttyS<n-1>
QString InstallationFile();
QString ReadInstallation(const QString& section, const QString& key);

namespace 설치키 {
inline constexpr char16_t 서버[] = u"Server";
inline constexpr char16_t BaseUrl[] = u"BaseUrl";
inline constexpr char16_t HttpBaseUrl[] = u"HttpBaseUrl";
inline constexpr char16_t AllowHttpFallback[] = u"AllowHttpFallback";
inline constexpr char16_t CaFile[] = u"CaFile";
inline constexpr char16_t Charset[] = u"Charset";
inline constexpr char16_t 직렬[] = u"Serial";
}  // namespace 설치키

// Character set of request bodies and replies on the wire.
enum class WireCharset { Utf8, Cp949 };

// The [Server] section, checked: a base address keeps only its scheme, host
// and port (no final "/"), and is empty when missing or of the wrong scheme
// (BaseUrl must be https, HttpBaseUrl http), so a mistyped BaseUrl can never
// send the account password in clear.
struct ServerSettings {
  QString httpsBase;
  QString httpBase;
  bool allowHttpFallback = false;  // AllowHttpFallback is 1
  QString caFile;                  // absolute; a relative path lies in the program folder
  WireCharset charset = WireCharset::Utf8;
};
ServerSettings ReadServerSettings();

// A base address reduced to scheme://host[:port]; "" unless its scheme is
// scheme ("https" or "http") and it names a host.
QString CheckedBaseUrl(const QString& value, const QString& scheme);
// The encoding a charset label names, in any case, quoted or not, blanks
// around: the labels browsers map to UTF-8 or to EUC-KR (read as code page
// 949), and "x-windows-949", "euckr", "euc_kr", "cp949", "949", "uhc".
// std::nullopt for any other label.
std::optional<WireCharset> CharsetLabel(const QString& label);
// The installation's Charset: CharsetLabel, UTF-8 when empty or unknown.
WireCharset ParseCharset(const QString& value);

}  // namespace kiosk
