#include <gtest/gtest.h>

#include <QFile>

#include "admin/frm_admin_auth.h"
#include "common/state.h"
#include "common/widgets/touch.h"
#include "support/window_test.h"

namespace kiosk {
namespace {

constexpr int k00 = 10, k000 = 11, k취소 = 12, k지우기 = 13, k확인 = 14;

class PinPadTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    CopySkins();
    clock_.autoAdvance = 0;
    G.m_AdminPIN = QStringLiteral("0070");
  }
  std::unique_ptr<AdminPinPad> Open(const char16_t* caller) {
    auto pad = std::make_unique<AdminPinPad>();
    pad->m_FirstActivated = true;
    pad->m_Caller = QString::fromUtf16(caller);
    pad->show();
    pad->Form_Activate();
    return pad;
  }
  static void Type(AdminPinPad& pad, std::initializer_list<int> keys) {
    for (int k : keys) pad.CMD_Click(k);
  }
  static QString Message(const AdminPinPad& pad) { return pad.ssp인증메시지->caption(); }
};

struct KeyCase {
  const char* pin;
  std::vector<int> keys;
  bool matches;
};

TEST_F(PinPadTest, TheEntryMatchesExactlyTheTypedTextOfThePassword) {
  const KeyCase cases[] = {
      {"0070", {0, 0, 7, 0}, true},       {"0070", {k00, 7, 0}, true},
      {"0070", {0, 7, 0}, false},         {"0000", {0, k000}, true},
      {"0000", {k00, k00}, true},         {"12", {1, 2, 3, k지우기}, true},
      {"12ab", {1, 2}, false},            {"", {k지우기}, false},
  };
  for (const KeyCase& c : cases) {
    G.m_AdminPIN = QString::fromUtf8(c.pin);
    auto pad = Open(인증::설정);
    for (int k : c.keys) pad->CMD_Click(k);
    EXPECT_EQ(pad->Matched(), c.matches) << c.pin;
    EXPECT_EQ(Message(*pad).isEmpty(), !c.matches) << c.pin;
  }
}

TEST_F(PinPadTest, SettingsPadShowsTheMessageAndAcceptsOnlyOnAMatch) {
  auto pad = Open(인증::설정);
  EXPECT_FALSE(pad->Close_Timer.isActive());
  EXPECT_TRUE(pad->sspRegNum[0]->isHidden());
  Type(*pad, {0, 0, 7});
  pad->CMD_Click(k확인);  // no match yet: nothing
  EXPECT_TRUE(pad->isVisible());
  EXPECT_FALSE(G.m_AdminOK);
  EXPECT_EQ(pad->sspRegNum[0]->caption(), QStringLiteral("●●●"));

  pad->CMD_Click(0);
  EXPECT_EQ(Message(*pad), QStringLiteral("인증되었습니다."));
  pad->CMD_Click(5);  // one digit past the password breaks the match
  EXPECT_TRUE(Message(*pad).isEmpty());
  pad->CMD_Click(k확인);
  EXPECT_FALSE(G.m_AdminOK);
  pad->CMD_Click(k지우기);
  EXPECT_EQ(Message(*pad), QStringLiteral("인증되었습니다."));
  pad->CMD_Click(k확인);
  EXPECT_TRUE(G.m_AdminOK);
  EXPECT_FALSE(pad->isVisible());
  EXPECT_TRUE(ended_.empty());
  // The password is never shown or logged.
  EXPECT_FALSE(pad->sspRegNum[0]->caption().contains(u'7'));
  EXPECT_FALSE(LogText().contains(G.m_AdminPIN));
}

TEST_F(PinPadTest, EraseOnAnEmptyEntryKeepsTheDisplayHidden) {
  auto pad = Open(인증::설정);
  pad->CMD_Click(k지우기);
  EXPECT_EQ(pad->EntryLength(), 0);
  EXPECT_TRUE(pad->sspRegNum[0]->isHidden());
  pad->CMD_Click(3);
  EXPECT_FALSE(pad->sspRegNum[0]->isHidden());
  pad->CMD_Click(k지우기);
  EXPECT_TRUE(pad->sspRegNum[0]->isHidden());
}

TEST_F(PinPadTest, CancelClosesWithoutVerdictAndANewPadStartsEmpty) {
  auto pad = Open(인증::설정);
  Type(*pad, {0, 0, 7, 0});
  pad->CMD_Click(k취소);
  EXPECT_FALSE(pad->isVisible());
  EXPECT_FALSE(G.m_AdminOK);
  auto again = Open(인증::설정);
  EXPECT_EQ(again->EntryLength(), 0);
  EXPECT_TRUE(Message(*again).isEmpty());
  EXPECT_FALSE(again->Matched());
}

TEST_F(PinPadTest, ExitPadEndsTheProgramAtTheCompletingDigit) {
  auto pad = Open(인증::종료);
  Type(*pad, {0, 0, 7});
  EXPECT_TRUE(ended_.empty());
  pad->CMD_Click(0);
  EXPECT_EQ(ended_, std::vector<int>{0});
  EXPECT_FALSE(LogText().contains(QStringLiteral("Prepare ... kill")));
}

TEST_F(PinPadTest, ExitPadClosesAfterFifteenIdleSecondsAndEachKeyRestartsThem) {
  clock_.ticks = 50000;
  auto pad = Open(인증::종료);
  ASSERT_TRUE(pad->Close_Timer.isActive());
  auto tickAt = [&](uint64_t ms) {
    clock_.ticks = ms;
    pad->Close_Timer_Timer();
  };
  tickAt(50400);
  EXPECT_EQ(pad->ssp남은시간->caption(), QStringLiteral("15"));
  tickAt(64999);
  EXPECT_EQ(pad->ssp남은시간->caption(), QStringLiteral("1"));

  pad->CMD_Click(1);  // a key restarts the count
  tickAt(65500);
  EXPECT_EQ(pad->ssp남은시간->caption(), QStringLiteral("15"));
  clock_.ticks = 70000;
  pad->CMD_DblClick(k00);  // so does the second tap of a double tap
  EXPECT_EQ(pad->EntryLength(), 3);
  clock_.ticks = 75000;
  pad->CMD_DblClick(k확인);  // ignored
  pad->CMD_MouseDown(3);     // pressing and releasing alone do not count
  pad->CMD_MouseUp(3);
  tickAt(84999);
  EXPECT_TRUE(pad->isVisible());
  tickAt(85000);
  EXPECT_FALSE(pad->isVisible());
  EXPECT_FALSE(pad->Close_Timer.isActive());
  EXPECT_FALSE(G.m_AdminOK);
  EXPECT_TRUE(ended_.empty());
}

TEST_F(PinPadTest, ExitPadWithoutMatchAcceptsNothing) {
  clock_.ticks = 1000;
  auto pad = Open(인증::종료);
  pad->CMD_Click(k확인);
  clock_.ticks = 12000;
  pad->CMD_Click(k확인);  // restarts the idle time
  clock_.ticks = 26000;
  pad->Close_Timer_Timer();
  EXPECT_TRUE(pad->isVisible());
  EXPECT_FALSE(G.m_AdminOK);
}

TEST_F(PinPadTest, PressedKeyMovesOnePixelAndComesBack) {
  auto pad = Open(인증::설정);
  const QPoint rest = pad->KeyRest(5);
  EXPECT_EQ(rest, QPoint(540, 450));
  pad->CMD_MouseDown(5);
  EXPECT_EQ(pad->CMD[5]->pos(), rest + QPoint(1, 1));
  pad->CMD_MouseUp(5);
  EXPECT_EQ(pad->CMD[5]->pos(), rest);
  EXPECT_EQ(pad->EntryLength(), 0);
}

TEST_F(PinPadTest, MissingKeyPicturesAreLoggedAndThePadStillWorks) {
  QFile::remove(G.m_SkinPath + QStringLiteral("/c029.gif"));
  auto pad = Open(인증::설정);
  EXPECT_TRUE(LogText().contains(QStringLiteral("e)frm관리자인증->Form_Load[Erl:=3")));
  Type(*pad, {0, 0, 7, 0, k확인});
  EXPECT_TRUE(G.m_AdminOK);
}

TEST_F(PinPadTest, ActivationLogsEnterOnceThenQuit) {
  auto pad = Open(인증::설정);
  pad->Form_Activate();
  const QStringList log = LogLines();
  EXPECT_EQ(log.count(QStringLiteral("  [frm관리자인증→Form_Activate] Enter")), 1);
  EXPECT_EQ(log.count(QStringLiteral("  [frm관리자인증→Form_Activate] Quit")), 1);
}

TEST_F(PinPadTest, Screenshot) {
  auto pad = Open(인증::설정);
  Type(*pad, {0, 0, 7, 0});
  SaveScreenshot(*pad, QStringLiteral("admin_pin_pad"));
}

}  // namespace
}  // namespace kiosk
