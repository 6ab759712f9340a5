/*
 * Tests the pure rules behind a reset of the main window. They cover whether the current time
 * falls within the opening hours, how the hours are written out and when the closed screen shows.
 * They also cover the first screen, the phone prefix, where the store name goes, the guidance text
 * and the picture files each layout loads. Times are HH:MM text, and a closing hour past 24 stands
 * for the next morning.
 */
#include <gtest/gtest.h>

#include "main_window/reset_rules.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

struct HoursCase {
  const char16_t *open, *close, *now;
  bool open_;
};
class OpeningHours : public testing::TestWithParam<HoursCase> {};
TEST_P(OpeningHours, Test) {
  const HoursCase& c = GetParam();
  EXPECT_EQ(IsWithinOpeningHours(QString::fromUtf16(c.open), QString::fromUtf16(c.close), QString::fromUtf16(c.now)),
            c.open_)
      << QString::fromUtf16(c.open).toStdString() << "-" << QString::fromUtf16(c.close).toStdString() << " at "
      << QString::fromUtf16(c.now).toStdString();
}
// With 10:00 to 26:30 the day runs on to 02:30 next morning inclusive, so 00:00 and 02:30 are open
// while 02:31 to 09:59 are closed.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpeningHours,
    testing::Values(
        // Closing after midnight, written past 24.
        HoursCase{u"10:00", u"26:30", u"01:59", true}, HoursCase{u"10:00", u"26:30", u"02:30", true},
        HoursCase{u"10:00", u"26:30", u"02:31", false}, HoursCase{u"10:00", u"26:30", u"09:59", false},
        HoursCase{u"10:00", u"26:30", u"23:59", true}, HoursCase{u"10:00", u"26:30", u"00:00", true},
        // Same-day hours, both ends inclusive.
        HoursCase{u"09:00", u"21:30", u"09:00", true}, HoursCase{u"09:00", u"21:30", u"21:30", true},
        HoursCase{u"09:00", u"21:30", u"21:31", false}, HoursCase{u"09:00", u"21:30", u"08:59", false},
        // Closing at midnight forms no next-day window.
        HoursCase{u"10:00", u"24:00", u"23:59", true}, HoursCase{u"10:00", u"24:00", u"00:30", false},
        // A closing before the opening that is not written past 24 is never open.
        HoursCase{u"22:00", u"02:00", u"23:00", false}, HoursCase{u"22:00", u"02:00", u"01:00", false},
        // No hours known (blank reply): never open.
        HoursCase{u":", u":", u"12:00", false}, HoursCase{u":", u":", u"00:00", false}));

TEST(OpeningHoursText, NextDayClosingAndShownText) {
  // Subtracting 24 hours gives the clock time shown for the next day: 26:30 becomes 02:30.
  EXPECT_EQ(NextDayClosing(QStringLiteral("26:30")), QStringLiteral("02:30"));
  EXPECT_EQ(NextDayClosing(QStringLiteral("24:05")), QStringLiteral("00:05"));
  EXPECT_EQ(OpeningHoursText(QStringLiteral("10:00"), QStringLiteral("익일 02:30")),
            QStringLiteral("영업시간 : 10:00 ~ 익일 02:30"));
  EXPECT_EQ(OpeningHoursText(QStringLiteral(":"), QStringLiteral(":")), QStringLiteral("영업시간 : : ~ :"));
}

TEST(Gate, OffShowsTheClosedScreenWhateverTheTime) {
  const QString o = QStringLiteral("09:00"), c = QStringLiteral("21:00");
  // Arguments are the gate, whether hours are known, opening, closing and now. With the gate off
  // the closed screen shows even without hours.
  EXPECT_TRUE(ClosedAfterReset(false, true, o, c, QStringLiteral("12:00")));
  EXPECT_TRUE(ClosedAfterReset(false, false, QString(), QString(), QStringLiteral("12:00")));
  EXPECT_FALSE(ClosedAfterReset(true, true, o, c, QStringLiteral("12:00")));
  // 22:00 lies outside 09:00 to 21:00, so with the gate on and hours known the screen closes.
  EXPECT_TRUE(ClosedAfterReset(true, true, o, c, QStringLiteral("22:00")));
  // No reply has carried the hours yet: nothing to close by.
  EXPECT_FALSE(ClosedAfterReset(true, false, QString(), QString(), QStringLiteral("22:00")));
}

class NowTest : public test::KioskTest {};
TEST_F(NowTest, NowComesFromTheClockAsTwoDigitHoursAndMinutes) {
  // Seconds are dropped, not rounded, so 09:05:59 reads 09:05.
  clock_.now = QDateTime(QDate(2024, 3, 5), QTime(9, 5, 59));
  EXPECT_EQ(NowHHMM(), QStringLiteral("09:05"));
  clock_.now = QDateTime(QDate(2024, 3, 5), QTime(23, 59, 0));
  EXPECT_EQ(NowHHMM(), QStringLiteral("23:59"));
}

TEST(ResetPlan, FirstScreenAndPhoneEntry) {
  // false leads to the start screen (0) and true to the keypad (1). Only false prefills the phone
  // entry, with the caption 010- and the tag 010.
  EXPECT_EQ(FirstScreen(false), 0);
  EXPECT_EQ(FirstScreen(true), 1);
  EXPECT_EQ(PhoneAfterReset(false).caption, QStringLiteral("010-"));
  EXPECT_EQ(PhoneAfterReset(false).tag, QStringLiteral("010"));
  EXPECT_TRUE(PhoneAfterReset(true).caption.isEmpty());
  EXPECT_TRUE(PhoneAfterReset(true).tag.isEmpty());
}

TEST(ResetPlan, StoreNameOrLogo) {
  const QString name = QStringLiteral("한밭식당");
  // Arguments are the logo flag, the keypad-first flag and the name; the logo hides the name panel
  // and puts the name in the information area.
  const StoreNamePlan logo = StoreNameAfterReset(true, false, name);
  EXPECT_FALSE(logo.panelVisible);
  EXPECT_TRUE(logo.infoVisible);
  EXPECT_TRUE(logo.logoVisible);
  EXPECT_TRUE(logo.panelCaption.isEmpty());
  EXPECT_EQ(logo.infoCaption, name);

  const StoreNamePlan plain = StoreNameAfterReset(false, false, name);
  EXPECT_TRUE(plain.panelVisible);
  EXPECT_FALSE(plain.infoVisible);
  EXPECT_FALSE(plain.logoVisible);
  EXPECT_EQ(plain.panelCaption, name);
  EXPECT_TRUE(plain.infoCaption.isEmpty());

  // With the keypad first the start screen's panel is never seen, so the
  // information area carries the name.
  EXPECT_EQ(StoreNameAfterReset(false, true, name).infoCaption, name);
  for (bool useLogo : {false, true}) EXPECT_EQ(StoreNameAfterReset(useLogo, false, name).coverCaption, name);
}

TEST(GuidanceText, BuiltInLinesWhenBlank) {
  const QString builtIn =
      QStringLiteral("휴대폰번호를 입력하시면\r\n접수 후 문자나 카카오톡으로\r\n빠르게 안내해드립니다.");
  // Empty or whitespace-only text gives the built-in three lines joined by CRLF.
  EXPECT_EQ(GuidanceText(QString()), builtIn);
  EXPECT_EQ(GuidanceText(QStringLiteral("    ")), builtIn);
  // Surrounding spaces are trimmed and only the exact-case <vbCrLf> marker becomes CRLF; a marker
  // alone is not taken as blank.
  EXPECT_EQ(GuidanceText(QStringLiteral("  가<vbCrLf>나  ")), QStringLiteral("가\r\n나"));
  EXPECT_EQ(GuidanceText(QStringLiteral("가<VBCRLF>나")), QStringLiteral("가<VBCRLF>나"));
  EXPECT_EQ(GuidanceText(QStringLiteral("<vbCrLf>가<vbCrLf>")), QStringLiteral("\r\n가\r\n"));
  EXPECT_EQ(GuidanceText(QStringLiteral("<vbCrLf>")), QStringLiteral("\r\n"));
}

TEST(Pictures, ButtonPicturesPerLayout) {
  const QStringList big = ButtonPictureFiles(1);
  // The 1080x960 list runs from b001.gif to b011.gif; every other size gets the small list, whose
  // key pictures carry the a suffix.
  ASSERT_EQ(big.size(), 11);
  EXPECT_EQ(big.front(), QStringLiteral("b001.gif"));
  EXPECT_EQ(big[2], QStringLiteral("b003.gif"));
  EXPECT_EQ(big.back(), QStringLiteral("b011.gif"));
  for (int size : {0, 2}) {
    const QStringList small = ButtonPictureFiles(size);
    EXPECT_EQ(small[1], QStringLiteral("b002.gif"));
    EXPECT_EQ(small[2], QStringLiteral("b003a.gif"));
    EXPECT_EQ(small[5], QStringLiteral("b006a.gif"));
    EXPECT_EQ(small[6], QStringLiteral("b007.gif"));
  }
}

TEST(Pictures, LayoutSkinsPerLayout) {
  // Returns the file a layout loads for a target, or an empty string when none is listed.
  auto fileFor = [](int size, SkinTarget t) {
    for (const SkinFile& s : LayoutSkins(size))
      if (s.target == t) return s.file;
    return QString();
  };
  EXPECT_EQ(fileFor(1, SkinTarget::Background), QStringLiteral("0101a.gif"));
  EXPECT_EQ(fileFor(0, SkinTarget::Background), QStringLiteral("0101.gif"));
  EXPECT_EQ(fileFor(1, SkinTarget::OrderPanel), QStringLiteral("0104z.gif"));
  EXPECT_EQ(fileFor(0, SkinTarget::NoticeScreen), QStringLiteral("0105b1.gif"));
  EXPECT_EQ(fileFor(1, SkinTarget::PicLogo), fileFor(0, SkinTarget::PicLogo));
}

}  // namespace
}  // namespace kiosk
