/*
 * Reads the tags of the service's replies into plain values for the reception screens, builds the
 * registration body and the log lines, and decides what the periodic refresh does to the closed
 * and notice screens. Each reader takes a reply view and looks up each tag with TagReply. Waiting
 * time is converted with WaitMinutesText and service texts with ServiceLines, both from the
 * reception logic.
 */
#include "reception/reception_polls.h"

#include "common/misc.h"

namespace kiosk {
namespace {

QString CountText(const QString& v) {
  QString t = v;
  t.remove(u'분');
  return t;
}

QString MinutesOf(QStringView reply) {
  const std::optional<QString> time = TagReply(reply, u"time");
  // A reply without the time tag reads as "0" minutes, not as missing.
  return time ? WaitMinutesText(*time) : QStringLiteral("0");
}

QString TagOrEmpty(QStringView reply, QStringView tag) { return TagReply(reply, tag).value_or(QString()); }

}  // namespace

ReceptionReply ReadReceptionReply(QStringView reply) {
  ReceptionReply r;
  for (const char16_t* tag : {u"count", u"time", u"persontypes", u"waitnotpersonuseYN", u"WaitMenu", u"WaitTableCount",
                              u"waitText", u"WaitSCM"})
    r.carried = r.carried || TagReply(reply, tag).has_value();
  if (auto v = TagReply(reply, u"count")) r.count = CountText(*v);
  r.minutes = MinutesOf(reply);
  if (auto v = TagReply(reply, u"persontypes")) r.personTypes = ToLong(*v);
  // Left unset when the tag is absent; "Y" gives false and any other value gives true.
  if (auto v = TagReply(reply, u"waitnotpersonuseYN")) r.askPartySize = *v != u"Y";
  r.waitMenu = TagOrEmpty(reply, u"WaitMenu");
  if (auto v = TagReply(reply, u"WaitTableCount")) r.waitTableCount = ToLong(*v);
  if (auto v = TagReply(reply, u"waitText")) r.waitText = ServiceLines(*v);
  if (auto v = TagReply(reply, u"WaitSCM")) r.waitSCM = ServiceLines(*v);
  return r;
}

WaitFigures ReadWaitFigures(QStringView reply) {
  WaitFigures f;
  if (auto v = TagReply(reply, u"count")) f.count = CountText(*v);
  f.minutes = MinutesOf(reply);
  // Checked after the count is read, so a reply holding only the time tag also counts as carried.
  f.carried = f.count.has_value() || TagReply(reply, u"time").has_value();
  return f;
}

std::optional<OpeningHours> ReadOpeningHours(QStringView reply) {
  bool carried = false;
  for (const char16_t* tag : {u"opentime", u"closetime", u"opentimeM", u"closetimeM"})
    carried = carried || TagReply(reply, tag).has_value();
  if (!carried) return std::nullopt;
  // At least one tag is present at this point, so any absent ones reach HoursFromTags as empty
  // texts.
  return HoursFromTags(TagOrEmpty(reply, u"opentime"), TagOrEmpty(reply, u"closetime"),
                       TagOrEmpty(reply, u"opentimeM"), TagOrEmpty(reply, u"closetimeM"));
}

QString RequestLogLine(const QString& tag, const QString& address, const FormBody& body) {
  return tag + address + u'?' + body.Masked();
}

QString SameReplyLogLine(const QString& tag, uint32_t elapsedMs) {
  return tag + QStringLiteral("ResponseStr: 직전과 동일. ") + QString::number(elapsedMs) + QStringLiteral("ms 걸림.");
}

QString WaitFiguresReplyLogLine(const QString& reply) {
  const qsizetype at = reply.indexOf(QStringLiteral("count["));
  // Example: "xx count[3]..." is logged from "count[" on; a reply without that text is logged
  // whole.
  return QStringLiteral("WaitLoad() ... ResponseStr:\r\n... ") + (at < 0 ? reply : reply.mid(at));
}

FormBody RegistrationBody(const QString& id, const QString& password, const QString& personCount,
                          const QString& phone, const QString& orderText, bool sameTable) {
  FormBody body(id, password);
  body.Field(QStringLiteral("personcount"), personCount)
      .Field(QStringLiteral("phone"), phone)
      .Field(QStringLiteral("menu"), QibEncodeAA(orderText))
      .Field(QStringLiteral("table"), sameTable ? QStringLiteral("Y") : QStringLiteral("N"))
      .Field(QStringLiteral("name"), QString());
  return body;
}

RegistrationVerdict ReadRegistrationVerdict(QStringView reply) {
  // Success is checked first, so a reply holding both verdicts counts as registered.
  if (HasVerdict(reply, 판정::성공)) return RegistrationVerdict::Registered;
  if (HasVerdict(reply, 판정::이미)) return RegistrationVerdict::AlreadyRegistered;
  return RegistrationVerdict::Refused;
}

bool RegistrationUnconfirmed(const HttpOutcome& outcome) {
  return IsTransportFailure(outcome) && outcome.requestLeft;
}

// Every screen number other than 2 and 3 counts as free, unknown numbers included.
bool GuestScreensFree(int currentScreen) { return currentScreen != 2 && currentScreen != 3; }

RefreshGate RefreshGateAfter(bool hoursGate, bool directIn, std::optional<bool> withinHours, bool closedVisible,
                             int currentScreen) {
  RefreshGate g;
  if (hoursGate) {
    // The completion screen's countdown ends within seconds in a reset,
    // which applies the gate itself.
    if (currentScreen == 3 || !withinHours) return g;
    // Outside the hours only showClosed is set. Within the hours, hideClosed follows closedVisible
    // and notice takes directIn, so one call never both shows and hides the closed screen.
    if (!*withinHours) {
      g.showClosed = true;
    } else {
      g.hideClosed = closedVisible;
      g.notice = directIn;
    }
  } else if (!closedVisible && (currentScreen == 0 || currentScreen == 1)) {
    // With the gate off, a reset happens only while the closed screen is hidden and screen 0 or 1
    // is up; every other case returns all fields at their defaults.
    g.reset = true;
  }
  return g;
}

}  // namespace kiosk
