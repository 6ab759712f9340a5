/*
 * Pure helpers for the reception screens: the phone keypad's entry and its display, the party-size
 * counters and their markup, and the conversion of the service's waiting-time, multi-line and
 * opening-hours texts. None keeps state; each takes the current text or tags and returns the next
 * value.
 */
#include "reception/reception_logic.h"

#include <cmath>

#include "common/misc.h"

namespace kiosk {
namespace {
// A number as plain decimal digits, without grouping or exponent.
QString PlainNumber(double v) {
  // Whole values below 1e15 print through int64, so 90.0 gives "90"; others get ten decimals with
  // trailing zeros cut, so 2.5 gives "2.5".
  if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(int64_t(v));
  QString s = QString::number(v, 'f', 10);
  while (s.endsWith(u'0')) s.chop(1);
  if (s.endsWith(u'.')) s.chop(1);
  return s;
}
}  // namespace

QString KeypadEntryAfter(const QString& entry, int index) {
  // A digit is appended only while the entry is shorter than 11 characters, so the eleventh digit
  // is the last one accepted.
  if (index >= 0 && index <= 9) return entry.size() < 11 ? entry + QString::number(index) : entry;
  switch (index) {
    case 10: return entry.left(std::max<qsizetype>(0, entry.size() - 1));
    case 11: return entry.left(3) == u"010" ? entry : QStringLiteral("010") + entry;
    case 12: return QString();
    default: return entry;
  }
}

QString ShowPhoneText(const QString& e, bool masked) {
  const qsizetype n = e.size();
  if (n <= 3) return e;
  const QString head = e.left(3) + u'-';
  if (n == 4) return head + e.mid(3, 1);
  // Up to six digits, the masked form shows the fourth digit and stars for the rest: "01012" gives
  // "010-1*".
  if (n <= 6) return head + (masked ? e.mid(3, 1) + QString(n - 4, u'*') : e.mid(3));
  // From seven digits on, the masked middle keeps its first and fourth characters: "01012345678"
  // gives "010-1**4-5678", and plain gives "010-1234-5678".
  const QString middle = masked ? e.mid(3, 1) + QStringLiteral("**") + e.mid(6, 1) : e.mid(3, 4);
  if (n == 7) return head + middle;
  return head + middle + u'-' + e.mid(7);
}

QString CounterCountAfter(const QString& count, bool plus) {
  // The result is clamped, so "-" at 0 stays "0" and "+" at 99 stays "99".
  const int64_t n = int64_t(ToLong(count)) + (plus ? 1 : -1);
  if (n < 0) return QStringLiteral("0");
  if (n > 99) return QStringLiteral("99");
  return QString::number(n);
}

bool SeatingQuestionShown(bool askTableShare, int64_t partyTotal, int32_t waitTableCount) {
  return askTableShare && partyTotal >= waitTableCount;
}

int64_t PartyTotal(const PartyCounts& counts) {
  int64_t total = 0;
  // All five slots are added: the total slot together with the men, women, adults and children.
  for (const QString& c : counts) total += ToLong(c);
  return total;
}

QString PersonCountXml(int32_t personTypes, const PartyCounts& c) {
  auto element = [](const char* tag, const QString& value) {
    const QString t = QString::fromLatin1(tag);
    return u'<' + t + u'>' + value + QStringLiteral("</") + t + u'>';
  };
  switch (personTypes) {
    case 0: return element("persontype", QStringLiteral("0")) + element("totalcount", c[0]);
    case 1: return element("persontype", QStringLiteral("1")) + element("sexmale", c[1]) + element("sexfemale", c[2]);
    case 2: return element("persontype", QStringLiteral("2")) + element("big", c[3]) + element("small", c[4]);
    default: return QString();
  }
}

QString WaitMinutesText(const QString& time) {
  QString t = time;
  t.replace(u' ', QStringLiteral(" + "));
  t.remove(u'분');
  t.replace(QStringLiteral("시간"), QStringLiteral("*60"));
  t.replace(u'일', QStringLiteral("*360"));
  // Trace: "1시간 30분" becomes "1시간 + 30분", then "1시간 + 30", then "1*60 + 30", which evaluates to
  // 90.
  return PlainNumber(vbEval(t));
}

QString ServiceLines(const QString& text) {
  QString t = text;
  // Carriage returns are removed first, so existing CR LF pairs end up as bare LF and only the
  // markers become CR LF.
  t.remove(u'\r');
  t.replace(QStringLiteral("!줄바꿈!"), QStringLiteral("\r\n"));
  return t;
}

namespace {
// At least two digits for a numeric text; an empty text stays empty.
QString TwoDigits(const QString& v) {
  if (v.isEmpty()) return v;
  bool numeric = false;
  const int n = v.toInt(&numeric);
  // Only 0..9 gain a leading zero: "7" gives "07", while "12", "-1" and non-numeric texts stay as
  // they are.
  return numeric && n >= 0 && n < 10 ? QStringLiteral("0") + QString::number(n) : v;
}
}  // namespace

OpeningHours HoursFromTags(QString open, QString close, const QString& openM, const QString& closeM) {
  OpeningHours h;
  if (open == u"24") open = QStringLiteral("00");
  h.m_OpenTime = TwoDigits(open) + u':' + TwoDigits(openM);
  if (close == u"00") close = QStringLiteral("24");
  h.m_CloseTime = TwoDigits(close) + u':' + TwoDigits(closeM);
  const int32_t hour = ToLong(close);
  // A closing hour past 24 is shown as the next day's time: close "26" with minutes "30" gives
  // "26:30" and the text "익일 02:30"; 24 itself stays "24:MM".
  h.m_CloseTimeText = hour > 24 ? QStringLiteral("익일 ") + TwoDigits(QString::number(hour - 24)) + u':' + TwoDigits(closeM)
                                : h.m_CloseTime;
  return h;
}

}  // namespace kiosk
