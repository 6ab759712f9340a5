/*
 * Reads and writes the saved login record through the per-user settings store. The password field
 * is protected on write and unprotected on read.
 */
#include "startup/saved_login.h"

#include "common/state.h"
#include "platform/user_protect.h"
#include "platform/user_settings.h"

namespace kiosk {
namespace {
// Falls back to the record's own separator while m_Sep is still empty, as it is before Main sets
// it.
QString Sep() { return G.m_Sep.isEmpty() ? QStringLiteral("◈") : G.m_Sep; }
QString Flag(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }
}  // namespace

QStringList ReadSavedLogin() {
  const QString value = ReadUserSetting(QString::fromUtf16(저장로그인::섹션), QString::fromUtf16(저장로그인::키));
  QStringList fields = value.split(Sep());
  if (fields.size() != 4) fields = QString::fromUtf16(저장로그인::빈기록).split(u'◈');
  if (const auto password = UnprotectForUser(fields[3])) fields[3] = *password;
  return fields;
}

QString BuildSavedLogin(bool remember, bool automatic, const QString& id, const QString& password) {
  const QString sep = Sep();
  QString record = Flag(remember) + sep + Flag(automatic) + sep;
  if (remember) record += id + sep + ProtectForUser(password).value_or(QString());
  else record += sep;
  return record;
}

bool WriteSavedLogin(const QString& record, int* error) {
  return WriteUserSetting(QString::fromUtf16(저장로그인::섹션), QString::fromUtf16(저장로그인::키), record, error);
}

}  // namespace kiosk
