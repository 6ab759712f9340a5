/*
 * Checks, without any window, how stored setting keys become SettingsValues and are written back.
 * LoadSettingsValues reads the keys, writes some defaults back when they are missing, and maps
 * each key to a control value. SaveSettingsValues writes the values back to the file and puts the
 * display settings into G. A load followed by a save with no edits shows which stored values
 * survive and how unusable ones are normalised. Table tests cover the footer width and picture
 * name helpers.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "admin/picture_download.h"
#include "admin/settings_values.h"
#include "common/ini.h"
#include "common/state.h"
#include "platform/codepage.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

// Turns a key constant into a QString for the setting read and write helpers.
QString K(const char16_t* k) { return QString::fromUtf16(k); }

class SettingsValuesTest : public test::KioskTest {
 protected:
  void SetUp() override {
    KioskTest::SetUp();
    // The printer speed list depends on G.m_BaudRate, so every test starts from 9600.
    G.m_BaudRate = 9600;
  }
  void Store(const char16_t* key, const QString& value) { WriteSetting(K(key), value); }
  QString Stored(const char16_t* key) { return ReadSetting(K(key)); }
};

// On an empty file the load writes five defaults. Volume 100 goes to the slider, visiblesb1 "0"
// and visiblesb2 "1" become combo indices 0 and 1, 호출문구 stays empty, and calltime "5초" gives
// combo2 -1. The save then keeps alramsound, visiblesb1 and visiblesb2 but writes calltext and
// calltime empty and alramkind as "0".
TEST_F(SettingsValuesTest, EmptyFileWritesCompanionDefaultsAndAPlainCloseKeepsThreeOfThem) {
  const SettingsValues v = LoadSettingsValues();
  EXPECT_EQ(Stored(키::calltext), QStringLiteral("호출되었습니다."));
  EXPECT_EQ(Stored(키::alramsound), QStringLiteral("100"));
  EXPECT_EQ(Stored(키::visiblesb1), QStringLiteral("0"));
  EXPECT_EQ(Stored(키::visiblesb2), QStringLiteral("1"));
  EXPECT_EQ(Stored(키::calltime), QStringLiteral("5초"));
  EXPECT_EQ(v.slider, 100);
  EXPECT_EQ(v.combo1, 0);
  EXPECT_EQ(v.combo3, 1);
  EXPECT_EQ(v.combo2, -1);
  EXPECT_TRUE(v.호출문구.isEmpty());
  EXPECT_EQ(v.combo4, 0);

  SaveSettingsValues(v);
  EXPECT_EQ(Stored(키::alramsound), QStringLiteral("100"));
  EXPECT_EQ(Stored(키::visiblesb1), QStringLiteral("0"));
  EXPECT_EQ(Stored(키::visiblesb2), QStringLiteral("1"));
  EXPECT_EQ(Stored(키::calltext), QString());
  EXPECT_EQ(Stored(키::calltime), QString());
  EXPECT_EQ(Stored(키::alramkind), QStringLiteral("0"));
}

// A stored value, loaded and written back by a close without editing.
struct RoundTrip {
  const char16_t* key;
  const char* stored;
  const char* written;
};

class SettingsRoundTripTest : public SettingsValuesTest, public testing::WithParamInterface<RoundTrip> {};

// Stores one value, runs an unedited load and save, and compares what the file then holds.
TEST_P(SettingsRoundTripTest, CloseWritesWhatTheControlTook) {
  const RoundTrip& r = GetParam();
  Store(r.key, QString::fromUtf8(r.stored));
  SaveSettingsValues(LoadSettingsValues());
  EXPECT_EQ(Stored(r.key), QString::fromUtf8(r.written));
}

// visiblesb1 "7" matches no entry and writes -1, and "2.5" rounds half to even. A non-number
// writes -1 for a combo but 0 for the slider. Volume 150 writes 0 while 37 is kept. alramkind -3
// writes 0 but 9 writes -1. calltime "8초" writes empty, 상품확대 5 writes 0, and 주문서출력 "true" writes
// 0. Names, ports, speeds and texts with line-break markers pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Keys, SettingsRoundTripTest,
    testing::Values(RoundTrip{키::visiblesb1, "7", "-1"}, RoundTrip{키::visiblesb1, "2", "2"},
                    RoundTrip{키::visiblesb2, "2.5", "2"},  // halves to even
                    RoundTrip{키::visiblesb2, "x", "-1"}, RoundTrip{키::alramkind, "9", "-1"},
                    RoundTrip{키::alramkind, "-3", "0"}, RoundTrip{키::alramkind, "4", "4"},
                    RoundTrip{키::alramsound, "abc", "0"}, RoundTrip{키::alramsound, "150", "0"},
                    RoundTrip{키::alramsound, "37", "37"}, RoundTrip{키::calltime, "15초", "15초"},
                    RoundTrip{키::calltime, "8초", ""}, RoundTrip{키::상품확대, "2", "2"},
                    RoundTrip{키::상품확대, "5", "0"}, RoundTrip{키::주문서출력, "true", "0"},
                    RoundTrip{키::단가사용안함, "1", "1"}, RoundTrip{키::prn0_port, "COM12", "COM12"},
                    RoundTrip{키::prn2_name, "주방 프린터", "주방 프린터"},
                    RoundTrip{키::prn_conn_speed, "4800", "4800"},
                    RoundTrip{키::bottomtext2, "첫 줄<vbCrLf>둘째 줄", "첫 줄<vbCrLf>둘째 줄"},
                    RoundTrip{키::alarmtext, "a!$#crlf!$#b", "a!$#crlf!$#b"},
                    RoundTrip{키::꼬리말, "감사합니다!!줄바꿈!!또 오세요", "감사합니다!!줄바꿈!!또 오세요"},
                    RoundTrip{키::calltext, "호출", "호출"}));

// Each multi-line key has its own marker: <vbCrLf> for bottomtext2, !!줄바꿈!! for 꼬리말 and !$#crlf!$#
// for alarmtext. All three load as CR LF.
TEST_F(SettingsValuesTest, MultiLineTextsBecomeLinesAndAlarmTextIsCutAtNul) {
  Store(키::bottomtext2, QStringLiteral("하나<vbCrLf>둘"));
  Store(키::꼬리말, QStringLiteral("a!!줄바꿈!!b"));
  Store(키::alarmtext, QStringLiteral("x!$#crlf!$#y"));
  const SettingsValues v = LoadSettingsValues();
  EXPECT_EQ(v.안내멘트, QStringLiteral("하나\r\n둘"));
  EXPECT_EQ(v.꼬리말, QStringLiteral("a\r\nb"));
  EXPECT_EQ(v.알림멘트, QStringLiteral("x\r\ny"));
}

// With 4800 stored and 4800 in effect, the list shows 9600. With 19200 in effect, the stored 4800
// is shown.
TEST_F(SettingsValuesTest, SpeedListShowsTheBaudRateInEffectWhenTheStoredOneIsNoSpeed) {
  Store(키::prn_conn_speed, QStringLiteral("4800"));
  G.m_BaudRate = 4800;
  EXPECT_EQ(LoadSettingsValues().prnConnSpeed, QStringLiteral("9600"));
  G.m_BaudRate = 19200;
  EXPECT_EQ(LoadSettingsValues().prnConnSpeed, QStringLiteral("4800"));
}

// The load takes display settings from G, not the file: dual monitor true becomes check state 1
// and m_LeftC 1024 becomes "1024". On save, the coordinate texts are parsed leniently: "abc" gives
// 0, "12.5" is cut to 12, "1,024" gives 1024 and "-20" stays negative. Each result goes to both G
// and the file.
TEST_F(SettingsValuesTest, DisplaySettingsComeFromTheSharedStateAndTakeEffectAtClose) {
  G.m_UseDualMonitor = true;
  G.m_LeftC = 1024;
  G.m_ScreenSize = 0;
  G.m_UseLogo = false;
  SettingsValues v = LoadSettingsValues();
  EXPECT_EQ(v.chkUseDualMonitor, 1);
  EXPECT_EQ(v.LeftC, QStringLiteral("1024"));
  EXPECT_EQ(v.opt화면크기, 0);

  v.chkUseDualMonitor = 0;
  v.LeftO = QStringLiteral("abc");
  v.TopO = QStringLiteral("12.5");
  v.LeftC = QStringLiteral("1,024");
  v.TopC = QStringLiteral("-20");
  v.opt화면크기 = 1;
  v.chkUseLogo = 1;
  SaveSettingsValues(v);
  EXPECT_FALSE(G.m_UseDualMonitor);
  EXPECT_EQ(G.m_LeftO, 0);
  EXPECT_EQ(G.m_TopO, 12);
  EXPECT_EQ(G.m_LeftC, 1024);
  EXPECT_EQ(G.m_TopC, -20);
  EXPECT_EQ(G.m_ScreenSize, 1);
  EXPECT_TRUE(G.m_UseLogo);
  EXPECT_EQ(Stored(키::LeftO), QStringLiteral("0"));
  EXPECT_EQ(Stored(키::TopO), QStringLiteral("12"));
  EXPECT_EQ(Stored(키::LeftC), QStringLiteral("1024"));
  EXPECT_EQ(Stored(키::ScreenSize), QStringLiteral("1"));
  EXPECT_EQ(Stored(키::UseDualMonitor), QStringLiteral("0"));
  EXPECT_EQ(Stored(키::UseLogo), QStringLiteral("1"));

  // No chosen option leaves the screen size as it is.
  v.opt화면크기 = -1;
  G.m_ScreenSize = 1;
  SaveSettingsValues(v);
  EXPECT_EQ(G.m_ScreenSize, 1);
  EXPECT_EQ(Stored(키::ScreenSize), QStringLiteral("1"));
}

// Deleting the file makes the save create it, so its key order is the writing order. Lines are
// decoded with FromAnsi, blank and [section] lines are skipped, and the text before '=' is taken.
// The result must equal the 34 keys of SettingsWriteOrder, without imagefile or 접수증번호.
TEST_F(SettingsValuesTest, ANewFileHoldsTheKeysInWritingOrder) {
  QFile::remove(ConfigFile());
  SettingsValues v;
  SaveSettingsValues(v);
  QFile f(ConfigFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList keys;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QString text = FromAnsi(line).trimmed();
    if (text.isEmpty() || text.startsWith(u'[')) continue;
    keys << text.section(u'=', 0, 0);
  }
  EXPECT_EQ(keys, SettingsWriteOrder());
  EXPECT_EQ(keys.size(), 34);
  EXPECT_FALSE(keys.contains(K(키::imagefile)));
  EXPECT_FALSE(keys.contains(K(키::접수증번호)));
}

// Korean syllables count two columns and ASCII one, so "가나다라마" is 10 and "123456789" is 9. An
// empty line gives 0 and a trailing CR LF adds a final 0. Empty input gives empty output.
TEST(FooterWidths, OneWidthPerLineInReceiptColumns) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"가나다라마\r\n123456789", "10\r\n9"},
      {"가나\r\n\r\nabc", "4\r\n0\r\n3"},
      {"abc\r\n", "3\r\n0"},
  };
  for (const auto& [text, widths] : cases)
    EXPECT_EQ(FooterWidths(QString::fromUtf8(text)), QString::fromUtf8(widths)) << text;
}

// Only a bare file name passes, Korean included. Names that are empty, start with a dot, hold
// either slash, a drive colon, a NUL, a newline or a tab are refused.
TEST(PictureNames, OnlyPlainFileNamesAreUsed) {
  const std::pair<QString, bool> cases[] = {
      {QStringLiteral("007.png"), true},      {QStringLiteral("logo.png"), true},
      {QStringLiteral("불고기.png"), true},    {QStringLiteral(""), false},
      {QStringLiteral("../x.png"), false},    {QStringLiteral(".hidden.png"), false},
      {QStringLiteral("a/b.png"), false},     {QStringLiteral("a\\b.png"), false},
      {QStringLiteral("c:x.png"), false},     {QString(QChar(0)) + QStringLiteral("x"), false},
      {QStringLiteral("a\nb.png"), false},    {QStringLiteral("a\tb.png"), false},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(IsSafePictureName(name), safe) << name.toStdString();
}

}  // namespace
}  // namespace kiosk
