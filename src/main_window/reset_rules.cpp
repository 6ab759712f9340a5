/*
 * Holds the rules for what the main window shows after a reset. These cover opening-hour checks on
 * HH:MM text, which controls carry the store name, the phone field's starting value, the guidance
 * text, and the picture and skin file names for each screen layout. NowHHMM reads the replaceable
 * clock; every other function works only on its arguments and constants, so callers can combine
 * them in any order.
 */
#include "main_window/reset_rules.h"

#include "common/misc.h"
#include "platform/clock.h"

namespace kiosk {

QString NowHHMM() { return CurrentClock().LocalNow().time().toString(QStringLiteral("HH:mm")); }

QString NextDayClosing(const QString& closeTime) {
  // Only the first two characters are the hour. "26:30" gives 26 - 24 = 2, padded to "02", then
  // ":30" from the last three characters. "24:15" gives "00:15".
  const int32_t hour = ToLong(closeTime.left(2)) - 24;
  const QString digits = QStringLiteral("%1").arg(qAbs(int64_t(hour)), 2, 10, QLatin1Char('0'));
  return (hour < 0 ? QStringLiteral("-") : QString()) + digits + closeTime.right(3);
}

bool IsWithinOpeningHours(const QString& openTime, const QString& closeTime, const QString& now) {
  static const QString midnight = QStringLiteral("24:00");
  // The comparisons are on text, which orders correctly only because every value is two-digit
  // HH:MM. Take open "10:00", close "26:30" and now "01:15": the first range fails since "01:15" <
  // "10:00", and the second holds since "01:15" <= "02:30".
  if (closeTime > midnight) {
    if (openTime <= now && now <= midnight) return true;
    return QStringLiteral("00:00") <= now && now <= NextDayClosing(closeTime);
  }
  return openTime <= now && now <= closeTime;
}

QString OpeningHoursText(const QString& openTime, const QString& closeTimeText) {
  return QStringLiteral("영업시간 : ") + openTime + QStringLiteral(" ~ ") + closeTimeText;
}

bool ClosedAfterReset(bool hoursGate, bool hoursRead, const QString& openTime, const QString& closeTime,
                      const QString& now) {
  // With the gate off, the closed screen follows every reset whatever the hours. With it on, hours
  // not yet read count as open.
  if (!hoursGate) return true;
  return hoursRead && !IsWithinOpeningHours(openTime, closeTime, now);
}

int FirstScreen(bool tableBSkip1) { return tableBSkip1 ? 1 : 0; }

StoreNamePlan StoreNameAfterReset(bool useLogo, bool tableBSkip1, const QString& storeName) {
  StoreNamePlan p;
  // The logo replaces the start-screen panel. With a logo, the panel is hidden and blanked while
  // the information area and the logo show. Without one, the panel carries the name, and the
  // information area gets it only when tableBSkip1 is set.
  p.panelVisible = !useLogo;
  p.infoVisible = useLogo;
  p.logoVisible = useLogo;
  if (useLogo) {
    p.panelCaption = QString();
    p.infoCaption = storeName;
  } else {
    p.panelCaption = storeName;
    p.infoCaption = tableBSkip1 ? storeName : QString();
  }
  // The cover caption gets the name in both cases.
  p.coverCaption = storeName;
  return p;
}

PhoneEntry PhoneAfterReset(bool hide010) {
  // An empty entry leaves both caption and tag blank.
  if (hide010) return {};
  return {QStringLiteral("010-"), QStringLiteral("010")};
}

QString GuidanceText(const QString& bottomtext2) {
  // Only blanks are trimmed, as the configuration tools write them.
  auto trimBlanks = [](const QString& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == u' ') ++a;
    while (b > a && s[b - 1] == u' ') --b;
    return s.mid(a, b - a);
  };
  QString text = trimBlanks(bottomtext2);
  text.replace(QStringLiteral("<vbCrLf>"), QStringLiteral("\r\n"), Qt::CaseSensitive);
  // The text is trimmed again so that text made only of blanks counts as empty. "<vbCrLf>" alone
  // becomes CR LF, which is not blank, so the built-in text is not used then.
  if (trimBlanks(text).isEmpty()) {
    text = QStringLiteral("휴대폰번호를 입력하시면\r\n접수 후 문자나 카카오톡으로\r\n빠르게 안내해드립니다.");
  }
  return text;
}

QStringList ButtonPictureFiles(int screenSize) {
  QStringList files;
  for (int i = 1; i <= kButtonPictureCount; ++i) {
    // With screen size 0, i = 4 gives "b004a.gif" and i = 7 gives "b007.gif". Screen size 1 never
    // adds the suffix.
    const bool small = screenSize != 1 && i >= 3 && i <= 6;
    files << QStringLiteral("b%1%2.gif").arg(i, 3, 10, QLatin1Char('0')).arg(small ? QStringLiteral("a") : QString());
  }
  return files;
}

std::vector<SkinFile> ConstructionSkins() {
  return {
      {QStringLiteral("0101.gif"), SkinTarget::Background},
      {QStringLiteral("0102.gif"), SkinTarget::BackCmd},
      {QStringLiteral("0104.gif"), SkinTarget::OrderPanel},
      {QStringLiteral("0104a.gif"), SkinTarget::Image1_0},
      {QStringLiteral("0104b.gif"), SkinTarget::Image1_2},
      {QStringLiteral("0104c0.gif"), SkinTarget::CounterPanel0},
      {QStringLiteral("0104c1.gif"), SkinTarget::CounterPanel1},
      {QStringLiteral("0104c2.gif"), SkinTarget::CounterPanel2},
      {QStringLiteral("0104d.gif"), SkinTarget::CompletionPanel},
      {QStringLiteral("0105a1.gif"), SkinTarget::ClosedScreen},
  };
}

std::vector<SkinFile> LayoutSkins(int screenSize) {
  const bool big = screenSize == 1;
  // The first name serves screen size 1 and the second every other size. 0101d.gif is shared by
  // both.
  auto pick = [big](const char* large, const char* small) { return QString::fromLatin1(big ? large : small); };
  return {
      {pick("0101a.gif", "0101.gif"), SkinTarget::Background},
      {pick("0101c1.gif", "0101b1.gif"), SkinTarget::StoreName2},
      {pick("0101c2.gif", "0101b2.gif"), SkinTarget::Guidance},
      {QStringLiteral("0101d.gif"), SkinTarget::PicLogo},
      {pick("0104z.gif", "0104.gif"), SkinTarget::OrderPanel},
      {pick("0105a2.gif", "0105a1.gif"), SkinTarget::ClosedScreen},
      {pick("0105b2.gif", "0105b1.gif"), SkinTarget::NoticeScreen},
  };
}

}  // namespace kiosk
