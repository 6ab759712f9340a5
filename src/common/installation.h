#pragma once
#include <QString>

namespace kiosk {

// The installation settings: install.ini in the program folder (not the
// configuration file, whose key table is shared with the companion program).
//
//   [Server]
//   BaseUrl=https://store.example:8443      ; https base address, no final "/"
//   HttpBaseUrl=http://store.example:8080   ; base address of the http fallback
//   AllowHttpFallback=0                     ; 1 allows the http fallback of the login
//   CaFile=/etc/kiosk/store-ca.pem          ; optional extra certificate authority
//   Charset=UTF-8                           ; wire character set: UTF-8 or CP949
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

}  // namespace kiosk
