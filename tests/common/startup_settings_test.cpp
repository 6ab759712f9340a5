/*
 * Checks startup parsing: command-line switches into the shared state, the version and printer
 * strings, and the display and local keys read from Dovrane.cfg. Cfg writes the [Set] section with
 * CRLF lines through ToAnsi, so each test reads the file in the form the program reads.
 * ResetSharedState between rows keeps the values of one row from leaking into the next.
 */
#include <gtest/gtest.h>

#include "common/ini.h"
#include "common/state.h"
#include "platform/codepage.h"
#include "startup/startup_settings.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

class Startup : public test::KioskTest {
 protected:
  void Cfg(const QString& lines) { WriteFileBytes(QStringLiteral("Dovrane.cfg"), ToAnsi(QStringLiteral("[Set]\r\n") + lines)); }
};

TEST_F(Startup, CommandLineSwitches) {
  // Switches match in any case but only as whole words with their dash: "-progtestx" and
  // "progtest" set nothing.
  const std::tuple<const char*, bool, bool> rows[] = {
      {"-PROGTEST  -DeveloperMode", true, true}, {"-progtest", true, false}, {"-progtestx -developermode", false, true},
      {"", false, false}, {"progtest", false, false}};
  for (auto [line, progtest, developer] : rows) {
    ResetSharedState();
    Main_Command_Argument_취득(QString::fromUtf8(line));
    EXPECT_EQ(G.m_ProgTest, progtest) << line;
    EXPECT_EQ(G.m_DeveloperMode, developer) << line;
  }
  // CommandLineText drops the program path and joins the remaining arguments with single spaces.
  EXPECT_EQ(CommandLineText({QStringLiteral("/opt/kiosk/kiosk"), QStringLiteral("-a"), QStringLiteral("b")}),
            QStringLiteral("-a b"));
}

TEST_F(Startup, VersionAndPrinterStrings) {
  EXPECT_EQ(VersionText(1, 0, 0), QStringLiteral("1.0.0.0 #34"));
  // The third argument lands in the fourth place, with 0 in the third.
  EXPECT_EQ(VersionText(2, 3, 17), QStringLiteral("2.3.0.17 #34"));
  BuildPrinterStrings();
  EXPECT_EQ(ToAnsi(G.m_EscInit + G.m_EscBig + G.m_EscTall + G.m_EscNormal + G.m_EscCut),
            test::Hex("1B40 1B2130 1B2110 1B2100 1B690A0A"));
}

TEST_F(Startup, DisplayKeys) {
  struct Row {
    const char* cfg;
    bool dual;
    int size, leftC, topC, leftO, topO;
    bool logo;
  };
  // An empty file gives LeftC 1024 and zeros or false elsewhere. Thousands commas are read
  // ("1,080" gives 1080); "1.2" turns the dual monitor on but "true" does not; ScreenSize 2 or -1
  // and UseLogo 2 fall back to the defaults.
  const Row rows[] = {
      {"", false, 0, 1024, 0, 0, 0, false},
      {"UseDualMonitor=1\r\nScreenSize=1\r\nLeftC=0\r\nTopC=5\r\nLeftO=-1920\r\nTopO=1,080\r\nUseLogo=1\r\n", true, 1, 0, 5,
       -1920, 1080, true},
      {"UseDualMonitor=true\r\nScreenSize=2\r\nUseLogo=2\r\n", false, 0, 1024, 0, 0, 0, false},
      {"UseDualMonitor=1.2\r\nScreenSize=-1\r\n", true, 0, 1024, 0, 0, 0, false},
  };
  for (const Row& r : rows) {
    ResetSharedState();
    Cfg(QString::fromUtf8(r.cfg));
    ReadDisplayKeys();
    EXPECT_EQ(G.m_UseDualMonitor, r.dual) << r.cfg;
    EXPECT_EQ(G.m_ScreenSize, r.size) << r.cfg;
    EXPECT_EQ(G.m_LeftC, r.leftC) << r.cfg;
    EXPECT_EQ(G.m_TopC, r.topC) << r.cfg;
    EXPECT_EQ(G.m_LeftO, r.leftO) << r.cfg;
    EXPECT_EQ(G.m_TopO, r.topO) << r.cfg;
    EXPECT_EQ(G.m_UseLogo, r.logo) << r.cfg;
  }
}

TEST_F(Startup, LocalSettings) {
  // Names and ports are trimmed, and ports are upper-cased; the !!줄바꿈!! marker in the footer
  // becomes CRLF; "true" for 단가사용안함 leaves it off.
  Cfg(QStringLiteral("prn0_name= 접수 프린터 \r\nprn0_port= com3 \r\nprn1_name=주방\r\nprn1_port=\r\n"
                     "prn2_name=\r\nprn2_port=COM2\r\nprn3_name=바\r\nprn3_port=COM4\r\nprn_conn_speed=19200\r\n"
                     "예상대기시간출력=1\r\n상품확대=1\r\n꼬리말확대=0\r\n꼬리말=감사합니다!!줄바꿈!!  또 오세요 \r\n"
                     "뮤타르노_버튼_블링킹=1\r\n단가사용안함=true\r\n"));
  EXPECT_TRUE(설정_읽기());
  EXPECT_EQ(G.m_PrintSlotName[0], QStringLiteral("접수 프린터"));
  EXPECT_EQ(G.m_PrintSlotPort[0], QStringLiteral("COM3"));
  for (int i : {1, 2}) {  // name without port, port without name: the slot is not used
    EXPECT_EQ(G.m_PrintSlotName[i], QString());
    EXPECT_EQ(G.m_PrintSlotPort[i], QString());
  }
  EXPECT_EQ(G.m_PrintSlotName[3], QStringLiteral("바"));
  EXPECT_EQ(G.m_BaudRate, 19200);
  EXPECT_TRUE(G.m_PrintWaitTime);
  EXPECT_TRUE(G.m_BigItems);
  EXPECT_FALSE(G.m_BigFooter);
  EXPECT_EQ(G.m_Footer, QStringLiteral("감사합니다\r\n  또 오세요"));  // the ini reader trims the value's outer blanks
  EXPECT_TRUE(G.m_BlinkButton);
  EXPECT_FALSE(G.m_HidePrices);
}

TEST_F(Startup, BaudRateFallsBackTo9600) {
  // 14400, empty text and letters all fall back to 9600, while 115200 is kept.
  for (const char* speed : {"14400", "", "abc", "115200"}) {
    Cfg(QStringLiteral("prn_conn_speed=") + QString::fromUtf8(speed) + QStringLiteral("\r\n"));
    EXPECT_TRUE(설정_읽기());
    EXPECT_EQ(G.m_BaudRate, QByteArray(speed) == "115200" ? 115200 : 9600) << speed;
  }
}

TEST_F(Startup, MissingConfigurationGivesTheDefaults) {
  // A missing file is no failure: 설정_읽기 still returns true, with empty slots and 9600.
  EXPECT_TRUE(설정_읽기());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(G.m_PrintSlotName[i].isEmpty() && G.m_PrintSlotPort[i].isEmpty());
  EXPECT_EQ(G.m_BaudRate, 9600);
  EXPECT_EQ(G.m_Footer, QString());
}

}  // namespace
}  // namespace kiosk
