#pragma once
#include <QString>
#include <array>

namespace kiosk {

// The phone keypad's entry after key index (0-9 digits, 10 backspace,
// 11 "010", 12 clear); other keys leave it unchanged.
QString KeypadEntryAfter(const QString& entry, int index);

// The number as the keypad shows it, masked or plain.
QString ShowPhoneText(const QString& entry, bool masked);

// A party-size count after a "-" or "+" tap, kept within 0..99.
QString CounterCountAfter(const QString& count, bool plus);

// The seating question shows once the party total reaches the threshold.
bool SeatingQuestionShown(bool askTableShare, int64_t partyTotal, int32_t waitTableCount);

// The five counts of the party-size screen: total, men, women, adults, children.
using PartyCounts = std::array<QString, 5>;
int64_t PartyTotal(const PartyCounts& counts);

// The party-size text of the registration for the persontypes mode.
QString PersonCountXml(int32_t personTypes, const PartyCounts& counts);

// Minutes from the service's waiting-time words ("1시간 30분" -> "90").
QString WaitMinutesText(const QString& time);

// The service's multi-line texts: CR removed, "!줄바꿈!" to CR LF.
QString ServiceLines(const QString& text);

// Opening hours from the four tags of the opening-hours reply.
struct OpeningHours {
  QString m_OpenTime;       // HH:MM
  QString m_CloseTime;      // HH:MM, the hour may exceed 24
  QString m_CloseTimeText;  // as shown: "익일 " + next day's HH:MM after midnight
};
OpeningHours HoursFromTags(QString open, QString close, const QString& openM, const QString& closeM);

}  // namespace kiosk
