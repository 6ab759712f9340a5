#pragma once
#include <QString>
#include <QStringList>

namespace kiosk {

// The saved login record: application "fsPelvo", section "Login", key "A" of
// the per-user settings store; four fields joined by m_Sep ("◈"): remember,
// automatic login ("True"/"False"), ID, protected password.
namespace 저장로그인 {
inline constexpr char16_t 섹션[] = u"Login";
inline constexpr char16_t 키[] = u"A";
inline constexpr char16_t 빈기록[] = u"False◈False◈◈";
}  // namespace 저장로그인

// The record's four fields by the reading rules: a value that does not split
// into exactly four fields reads as "False◈False◈◈"; field 4 is unprotected,
// and when that fails the field itself is the password (a record written in
// clear is still read).
QStringList ReadSavedLogin();

// The record text for a successful login. With remember off the ID and the
// password are left empty. A password that cannot be protected is left out
// rather than stored in clear.
QString BuildSavedLogin(bool remember, bool automatic, const QString& id, const QString& password);

// Stores the record; false when it did not reach the disk, with the errno in
// *error (WriteUserSetting).
bool WriteSavedLogin(const QString& record, int* error = nullptr);

}  // namespace kiosk
