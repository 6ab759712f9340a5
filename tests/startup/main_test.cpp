/*
 * Tests the start-up routine Main end to end, along with the configuration and command-line
 * readers it calls. MainTest resets the shared state G before each test and writes Dovrane.cfg
 * through ToAnsi. It then checks what Main leaves behind: values in G, folders made, old logs
 * pruned, message boxes in boxes_, exit codes in ended_, and log lines. The lock tests hold the
 * lock from the test process with flock, or from a forked process of another user; cases that need
 * root skip otherwise. StartupKeysTest runs the readers on a fresh state for each table row.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "common/files.h"
#include "common/ini.h"
#include "common/state.h"
#include "platform/codepage.h"
#include "platform/single_instance.h"
#include "startup/frm_login.h"
#include "startup/main_entry.h"
#include "startup/startup_settings.h"
#include "support/other_user.h"
#include "support/wait_until.h"
#include "support/window_test.h"

namespace kiosk {
namespace {

class MainTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ResetSharedState();  // as at program start: Main sets everything itself
  }
  // Stored through ToAnsi rather than as UTF-8, with CRLF line ends.
  void WriteConfig(const QString& text) { WriteFileBytes(QStringLiteral("Dovrane.cfg"), ToAnsi(text)); }
};

// The port is given in lower case and the speed as 14400. Main upper-cases the port to COM3, and
// the baud rate still comes out as 9600.
TEST_F(MainTest, StartsUpInOrderAndShowsTheLoginWindow) {
  WriteConfig(QStringLiteral("[Set]\r\nScreenSize=1\r\nUseDualMonitor=1\r\nLeftO=1920\r\nprn0_name=접수\r\n"
                             "prn0_port=com3\r\nprn_conn_speed=14400\r\n"));
  // Twenty-three WinHttp logs named 240101 to 240123, plus one print log, to check the pruning.
  for (int day = 1; day <= 23; ++day) WriteFileBytes(QStringLiteral("2401%1_WinHttp.log").arg(day, 2, 10, QChar(u'0')), "x");
  WriteFileBytes(QStringLiteral("240101_PRN.log"), "x");

  ASSERT_TRUE(Main());
  EXPECT_TRUE(ended_.empty());
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(G.m_TwipsPerPixelX, 1);
  EXPECT_EQ(G.m_TwipsPerPixelY2, 1);
  EXPECT_EQ(G.m_Sep, QStringLiteral("◈"));
  EXPECT_EQ(G.m_CartSep, QStringLiteral("◈"));
  EXPECT_EQ(G.m_SkinPath, PathOf(QStringLiteral("skin2")));
  EXPECT_EQ(G.m_MenuImagePath, PathOf(QStringLiteral("menu_img")));
  EXPECT_TRUE(FolderExists(G.m_MenuImagePath));
  EXPECT_FALSE(FolderExists(G.m_SkinPath)) << "the skin folder is never made";
  EXPECT_EQ(G.m_Version, QStringLiteral("1.0.0.0 #34"));
  EXPECT_EQ(G.m_ScreenSize, 1);
  EXPECT_TRUE(G.m_UseDualMonitor);
  EXPECT_EQ(G.m_LeftO, 1920);
  // LeftC is not in the config and reads as 1024.
  EXPECT_EQ(G.m_LeftC, 1024);
  EXPECT_EQ(G.m_PrintSlotPort[0], QStringLiteral("COM3"));
  EXPECT_EQ(G.m_BaudRate, 9600);
  EXPECT_EQ(G.m_EscCut, QString::fromLatin1("\x1B\x69\x0A\x0A"));
  // Pruned to 21 by name; print logs untouched.
  EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("240101_WinHttp.log"))));
  // Twenty-three logs with 21 kept means the two smallest names, 240101 and 240102, go, and 240103
  // is the oldest left.
  EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("240102_WinHttp.log"))));
  EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("240103_WinHttp.log"))));
  EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("240101_PRN.log"))));

  ASSERT_TRUE(LoginFormLoaded());
  EXPECT_TRUE(LoginForm().isVisible());
  EXPECT_TRUE(LoginForm().m_FirstActivated) << "its start waits for the event loop";
  EXPECT_TRUE(test::WaitUntil(QStringLiteral("the login window's first activation"),
                              [] { return !LoginForm().m_FirstActivated; }));
  // The log opens with a 40-character rule, then the version, then the activation's Enter line.
  EXPECT_EQ(LogLines(), (QStringList{QString(40, u'='), QStringLiteral("Version: 1.0.0.0 #34"),
                                     QStringLiteral("  [frmLogin→Form_Activate] Enter")}));
}

TEST_F(MainTest, ASecondInstanceIsRefusedShownThenLoggedThenEnded) {
  // The running instance holds the lock through its own open file.
  const int other = ::open(QFile::encodeName(InstanceLockFile()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

  // Main finds the lock held. It raises one critical box, logs the same text, ends with code 0 and
  // stops before the login window and the menu_img folder.
  EXPECT_FALSE(Main());
  ::close(other);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(boxes_.boxes[0].critical);
  EXPECT_EQ(boxes_.boxes[0].text, QStringLiteral("이미 실행중이어서 종료합니다!"));
  EXPECT_EQ(LogLines(), QStringList{QStringLiteral("이미 실행중이어서 종료합니다!")});
  EXPECT_EQ(ended_, std::vector<int>{0});
  EXPECT_FALSE(LoginFormLoaded());
  EXPECT_FALSE(FolderExists(PathOf(QStringLiteral("menu_img")))) << "nothing else ran";
}

// The program folder itself is locked when kiosk.lock cannot be opened (here
// a planted link); a holder of another user is named before the refusal.
TEST_F(MainTest, AnotherUsersHolderOfTheFolderIsLoggedBeforeTheRefusal) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run a process of another user";
  // OtherUsersFlock forks a child that flocks Folder() and then becomes uid 65534. Main's first
  // log line names that uid and the child's pid.
  ASSERT_TRUE(QFile::link(PathOf(QStringLiteral("nowhere")), InstanceLockFile()));
  test::OtherUsersFlock holder(Folder(), 65534);
  ASSERT_TRUE(holder.ok());
  EXPECT_FALSE(Main());
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, QStringLiteral("이미 실행중이어서 종료합니다!"));
  EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("StartUp→Main 프로그램 폴더를 다른 사용자가 잠금: uid 65534, pid %1")
                                         .arg(holder.pid()),
                                     QStringLiteral("이미 실행중이어서 종료합니다!")}));
  EXPECT_EQ(ended_, std::vector<int>{0});
}

// Nothing to lock (a folder that may be written but not read, kiosk.lock a
// link): the kiosk starts anyway and says so once, after the passed-over link.
TEST_F(MainTest, WithNothingToLockTheStartGoesOnAndSaysSo) {
  ASSERT_TRUE(QFile::link(PathOf(QStringLiteral("nowhere")), InstanceLockFile()));
  // Mode 0300 lets the owner write and search the folder but not read it.
  ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0300), 0);
  bool started = false;
  {
    // Clears root's override capabilities for the Main call, so the folder mode applies when the
    // tests run as root. The scope closes before the mode is set back to 0700.
    test::FileModesBind bind;
    started = Main();
  }
  ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0700), 0);
  EXPECT_TRUE(started);
  EXPECT_TRUE(boxes_.boxes.empty());
  // Only the first four lines are checked: the link warning comes before the no-lock line, which
  // carries strerror's text.
  EXPECT_EQ(LogLines().mid(0, 4),
            (QStringList{QString(40, u'='), QStringLiteral("Version: 1.0.0.0 #34"),
                         QStringLiteral("StartUp→Main kiosk.lock 이 일반 파일이 아니어서(링크) 쓰지 않음"),
                         QStringLiteral("StartUp→Main 실행 잠금 없이 시작: Permission denied")}));
  EXPECT_TRUE(LoginFormLoaded());
}

TEST_F(MainTest, AnExistingPictureFolderIsUsedAsItIs) {
  ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("menu_img")));
  WriteFileBytes(QStringLiteral("menu_img/logo.png"), "x");
  ASSERT_TRUE(Main());
  EXPECT_EQ(FileBytes(QStringLiteral("menu_img/logo.png")), "x");
}

}  // namespace
}  // namespace kiosk

namespace kiosk {
namespace {

// The configuration values Main reads, by the edge cases of its keys.
class StartupKeysTest : public test::WindowTest {
 protected:
  // Adds the [Set] header, resets G, then runs the display-key reader followed by the settings
  // reader.
  void Config(const QString& lines) {
    WriteFileBytes(QStringLiteral("Dovrane.cfg"), ToAnsi(QStringLiteral("[Set]\r\n") + lines));
    ResetSharedState();
    ReadDisplayKeys();
    설정_읽기();
  }
};

TEST_F(StartupKeysTest, DisplayKeys) {
  struct Row {
    const char* lines;
    int32_t screenSize, leftC;
    bool dual;
  };
  // ScreenSize 2 and -1 both fall back to 0. LeftC=0 stays 0 instead of taking the default 1024.
  // UseDualMonitor=true reads false while 1.4 reads true, so the value is read as a number.
  for (const Row& r : {Row{"ScreenSize=2\r\n", 0, 1024, false}, Row{"ScreenSize=-1\r\nLeftC=0\r\n", 0, 0, false},
                       Row{"ScreenSize=1\r\nUseDualMonitor=true\r\n", 1, 1024, false},
                       Row{"UseDualMonitor=1.4\r\n", 0, 1024, true}}) {
    Config(QString::fromUtf8(r.lines));
    EXPECT_EQ(G.m_ScreenSize, r.screenSize) << r.lines;
    EXPECT_EQ(G.m_LeftC, r.leftC) << r.lines;
    EXPECT_EQ(G.m_UseDualMonitor, r.dual) << r.lines;
  }
}

TEST_F(StartupKeysTest, PrinterSlotsAndFooter) {
  // The name is trimmed, the port upper-cased, an empty speed gives 9600, and the !!줄바꿈!! marker
  // in the footer becomes CRLF.
  Config(QStringLiteral("prn0_name= 주방 프린터 \r\nprn0_port=com3\r\nprn1_name=홀\r\nprn2_port=COM2\r\n"
                        "prn_conn_speed=\r\n꼬리말=감사합니다!!줄바꿈!!또 오세요\r\n"));
  EXPECT_EQ(G.m_PrintSlotName[0], QStringLiteral("주방 프린터"));
  EXPECT_EQ(G.m_PrintSlotPort[0], QStringLiteral("COM3"));
  EXPECT_TRUE(G.m_PrintSlotName[1].isEmpty()) << "a name without a port clears the slot";
  EXPECT_TRUE(G.m_PrintSlotPort[2].isEmpty()) << "a port without a name clears the slot";
  EXPECT_EQ(G.m_BaudRate, 9600);
  EXPECT_EQ(G.m_Footer, QStringLiteral("감사합니다\r\n또 오세요"));
}

TEST_F(StartupKeysTest, CommandLineSwitches) {
  struct Row {
    const char* line;
    bool progTest, developer;
  };
  // Switches match in any case, but only as whole words: -progtestx sets nothing, and an empty
  // line sets neither flag.
  for (const Row& r : {Row{"-PROGTEST  -DeveloperMode", true, true}, Row{"-progtestx -developermode", false, true},
                       Row{"", false, false}}) {
    ResetSharedState();
    Main_Command_Argument_취득(QString::fromUtf8(r.line));
    EXPECT_EQ(G.m_ProgTest, r.progTest) << r.line;
    EXPECT_EQ(G.m_DeveloperMode, r.developer) << r.line;
  }
}

}  // namespace
}  // namespace kiosk
