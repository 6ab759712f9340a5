#pragma once
#include <QString>

namespace kiosk {

// Reads key in section of an INI file in code page 949, the way the platform's
// profile reader does: section and key compared case-insensitively, blanks
// around the value removed, matching quotes around it removed, at most 254
// bytes (never half a double-byte character). "" when anything is missing.
QString ReadIni(const QString& section, const QString& key, const QString& file);

// Writes key=value into section, creating file, section and key as needed;
// every other line stays byte for byte. The new file replaces the old one in
// one rename once all of it is on the disk, so a reader never sees half a
// file and a failed write (full disk) leaves the old one as it was. Line
// breaks inside the value become blanks (a value is one line). A file
// without write bits, or one the user may not write, is left as it is. A
// failure is logged ("e)lib_INI->WriteIni", with the error and the file);
// the caller is told nothing.
void WriteIni(const QString& section, const QString& key, const QString& value, const QString& file);

// The configuration file: <program folder>/Dovrane.cfg
QString ConfigFile();
// ReadIni / WriteIni of a key in section "Set" of the configuration file.
QString ReadSetting(const QString& key);
void WriteSetting(const QString& key, const QString& value);

// Every key of the configuration file.
namespace 키 {
inline constexpr char16_t 섹션[] = u"Set";
inline constexpr char16_t bottomtext2[] = u"bottomtext2";
inline constexpr char16_t calltext2[] = u"calltext2";
inline constexpr char16_t bottomtext[] = u"bottomtext";
inline constexpr char16_t calltext[] = u"calltext";
inline constexpr char16_t alarmtext[] = u"alarmtext";
inline constexpr char16_t imagefile[] = u"imagefile";
inline constexpr char16_t alramsound[] = u"alramsound";
inline constexpr char16_t alramkind[] = u"alramkind";
inline constexpr char16_t visiblesb1[] = u"visiblesb1";
inline constexpr char16_t visiblesb2[] = u"visiblesb2";
inline constexpr char16_t calltime[] = u"calltime";
inline constexpr char16_t UseDualMonitor[] = u"UseDualMonitor";
inline constexpr char16_t LeftC[] = u"LeftC";
inline constexpr char16_t TopC[] = u"TopC";
inline constexpr char16_t LeftO[] = u"LeftO";
inline constexpr char16_t TopO[] = u"TopO";
inline constexpr char16_t UseLogo[] = u"UseLogo";
inline constexpr char16_t ScreenSize[] = u"ScreenSize";
inline constexpr char16_t prn0_name[] = u"prn0_name";
inline constexpr char16_t prn0_port[] = u"prn0_port";
inline constexpr char16_t prn1_name[] = u"prn1_name";
inline constexpr char16_t prn1_port[] = u"prn1_port";
inline constexpr char16_t prn2_name[] = u"prn2_name";
inline constexpr char16_t prn2_port[] = u"prn2_port";
inline constexpr char16_t prn3_name[] = u"prn3_name";
inline constexpr char16_t prn3_port[] = u"prn3_port";
inline constexpr char16_t prn_conn_speed[] = u"prn_conn_speed";
inline constexpr char16_t 접수증출력[] = u"접수증출력";
inline constexpr char16_t 예상대기시간출력[] = u"예상대기시간출력";
inline constexpr char16_t 상품확대[] = u"상품확대";
inline constexpr char16_t 꼬리말확대[] = u"꼬리말확대";
inline constexpr char16_t 꼬리말[] = u"꼬리말";
inline constexpr char16_t 주문서출력[] = u"주문서출력";
inline constexpr char16_t 뮤타르노_버튼_블링킹[] = u"뮤타르노_버튼_블링킹";
inline constexpr char16_t 단가사용안함[] = u"단가사용안함";
inline constexpr char16_t 접수증번호[] = u"접수증번호";

// Line-break tokens of the multi-line texts.
inline constexpr char16_t 토큰_vbCrLf[] = u"<vbCrLf>";     // bottomtext2, calltext2, bottomtext
inline constexpr char16_t 토큰_crlf[] = u"!$#crlf!$#";     // alarmtext
inline constexpr char16_t 토큰_줄바꿈[] = u"!!줄바꿈!!";   // 꼬리말
}  // namespace 키

}  // namespace kiosk
