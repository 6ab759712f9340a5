/*
 * Drives the admin PIN pad through its key handlers and checks what the entry, the masked display,
 * the message and the shared state show afterwards. Each test gets a new pad from Open, which sets
 * the caller before showing and activating it, because the caller decides whether the idle timer
 * runs. Keys 0 to 9 are digits and the named constants are the other keys. CMD_Click types, while
 * CMD_MouseDown and CMD_MouseUp only move a key. With the fixture clock's autoAdvance off, the
 * exit pad's countdown is stepped by setting ticks and calling Close_Timer_Timer.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "admin/frm_admin_auth.h"
#include "common/log.h"
#include "common/state.h"
#include "common/widgets/touch.h"
#include "support/window_test.h"

namespace kiosk {
namespace {

// Indices of the non-digit keys in the pad's CMD array; digits use their own value as index. The
// cases below show k00 appends two zeros and k000 three.
constexpr int k00 = 10, k000 = 11, k취소 = 12, k지우기 = 13, k확인 = 14;

class PinPadTest : public test::WindowTest {
 protected:
  // CopySkins puts the key pictures in place before any pad loads them, and a still clock leaves
  // every tick to the test. "0070" is the PIN for tests that set none.
  void SetUp() override {
    WindowTest::SetUp();
    CopySkins();
    clock_.autoAdvance = 0;
    G.m_AdminPIN = QStringLiteral("0070");
  }
  // m_FirstActivated and m_Caller are set before show and Form_Activate. In these tests only the
  // exit caller leaves Close_Timer running.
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
  // The authentication message label, empty whenever the entry does not match.
  static QString Message(const AdminPinPad& pad) { return pad.ssp인증메시지->caption(); }
};

// One trial: the stored PIN, the keys pressed in order, and whether the entry then equals the PIN.
struct KeyCase {
  const char* pin;
  std::vector<int> keys;
  bool matches;
};

TEST_F(PinPadTest, TheEntryMatchesExactlyTheTypedTextOfThePassword) {
  // The match is a whole-text compare after each key. 0,7,0 gives "070", short of "0070". 1,2,3
  // then erase leaves "12". "12ab" cannot be typed on digit keys. An erased empty entry against an
  // empty PIN still gives no match.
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
    // The message shows exactly when Matched is true, so both are checked for every case.
    EXPECT_EQ(Message(*pad).isEmpty(), !c.matches) << c.pin;
  }
}

TEST_F(PinPadTest, SettingsPadShowsTheMessageAndAcceptsOnlyOnAMatch) {
  auto pad = Open(인증::설정);
  EXPECT_FALSE(pad->Close_Timer.isActive());
  EXPECT_TRUE(pad->sspRegNum[0]->isHidden());
  // Three typed digits show as three dots in the first display label; the digits never appear
  // there.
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
  // Erasing the extra digit restores "0070" and brings the message back, so the match is
  // recomputed on every key rather than latched.
  pad->CMD_Click(k지우기);
  EXPECT_EQ(Message(*pad), QStringLiteral("인증되었습니다."));
  // Confirm on a match sets G.m_AdminOK and hides the pad.
  pad->CMD_Click(k확인);
  EXPECT_TRUE(G.m_AdminOK);
  EXPECT_FALSE(pad->isVisible());
  // ended_ records program-end requests; the settings caller never makes one.
  EXPECT_TRUE(ended_.empty());
  // The password is never shown or logged.
  EXPECT_FALSE(pad->sspRegNum[0]->caption().contains(u'7'));
  EXPECT_FALSE(LogText().contains(G.m_AdminPIN));
}

// Erase on an empty entry keeps the length at zero. The display label is hidden whenever the entry
// is empty and shown once it holds a digit.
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

// Cancel hides the pad with no verdict. The second Open builds a separate pad, so nothing of the
// first entry carries over.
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

// Under the exit caller the completing digit itself ends the program with code 0, with no confirm
// key. This path does not write the "Prepare ... kill" log line.
TEST_F(PinPadTest, ExitPadEndsTheProgramAtTheCompletingDigit) {
  auto pad = Open(인증::종료);
  Type(*pad, {0, 0, 7});
  EXPECT_TRUE(ended_.empty());
  pad->CMD_Click(0);
  EXPECT_EQ(ended_, std::vector<int>{0});
  EXPECT_FALSE(LogText().contains(QStringLiteral("Prepare ... kill")));
}

// Opened at 50000 ms, a tick at 50400 shows 15. At 64999, 14999 ms have passed and 1 shows, so the
// remaining time rounds up. The click at 64999 restarts the count, so 65500 shows 15 again. The
// double tap at 70000 restarts it once more, but the later confirm double tap, press and release
// do not. The pad therefore closes at exactly 85000, 15000 ms after 70000.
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
  // The second tap of the double tap types k00: "1" plus "00" gives length 3.
  EXPECT_EQ(pad->EntryLength(), 3);
  clock_.ticks = 75000;
  pad->CMD_DblClick(k확인);  // ignored
  pad->CMD_MouseDown(3);     // pressing and releasing alone do not count
  pad->CMD_MouseUp(3);
  tickAt(84999);
  EXPECT_TRUE(pad->isVisible());
  tickAt(85000);
  EXPECT_FALSE(pad->isVisible());
  // A timeout close also stops Close_Timer and gives neither a verdict nor a program end.
  EXPECT_FALSE(pad->Close_Timer.isActive());
  EXPECT_FALSE(G.m_AdminOK);
  EXPECT_TRUE(ended_.empty());
}

// The pad opens at 1000. The unmatched confirm at 12000 still restarts the count, so at 26000 only
// 14000 ms have passed and the pad stays open.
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

// KeyRest gives a key's resting position; key 5 rests at (540, 450). A press shifts it by (1, 1)
// and a release puts it back, without typing.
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

// Each case rebuilds the skin folder and then deletes or corrupts pictures by number. Losing 29
// and 30 costs key 14 its picture only. Losing 27 costs key 5 its picture only. An unreadable 27
// leaves both keys without pictures and logs a Form_Load error.
TEST_F(PinPadTest, MissingKeyPicturesLeaveCaptionsAndTheKeysTheirPlaces) {
  struct Case {
    const char* label;
    std::vector<int> missing;  // picture numbers removed from the skin folder
    int unreadable;            // a picture whose file holds no picture, or 0
    bool entryPicture, commandPicture;
  };
  const Case cases[] = {
      {"no command key pictures", {29, 30}, 0, true, false},
      {"no key pictures at all", {27, 28, 29, 30}, 0, false, false},
      {"rest picture of the entry keys missing", {27}, 0, false, true},
      {"rest picture of the entry keys unreadable", {}, 27, false, false},
  };
  for (const Case& c : cases) {
    QDir(G.m_SkinPath).removeRecursively();
    CopySkins();
    // Files are named c plus a zero-padded three-digit number, so 27 gives c027.gif.
    const auto file = [](int n) { return G.m_SkinPath + QStringLiteral("/c%1.gif").arg(n, 3, 10, QChar(u'0')); };
    for (int n : c.missing) ASSERT_TRUE(QFile::remove(file(n)));
    // Four bytes that form no GIF leave the file present but unreadable as a picture.
    if (c.unreadable) WriteFileBytes(QStringLiteral("skin2/c%1.gif").arg(c.unreadable, 3, 10, QChar(u'0')), "GIF?");
    G.m_AdminOK = false;
    auto pad = Open(인증::설정);
    // Every key keeps its place: pressed it moves one pixel, released it comes back.
    const std::pair<int, QPoint> places[] = {{1, {380, 350}}, {5, {540, 450}}, {0, {380, 650}}, {14, {860, 650}}};
    for (const auto& [key, at] : places) {
      EXPECT_EQ(pad->KeyRest(key), at) << c.label;
      pad->CMD_MouseDown(key);
      EXPECT_EQ(pad->CMD[size_t(key)]->pos(), at + QPoint(1, 1)) << c.label;
      pad->CMD_MouseUp(key);
      EXPECT_EQ(pad->CMD[size_t(key)]->pos(), at) << c.label;
    }
    EXPECT_EQ(!pad->CMD[5]->picture().isNull(), c.entryPicture) << c.label;
    EXPECT_EQ(!pad->CMD[14]->picture().isNull(), c.commandPicture) << c.label;
    // Key 5 keeps its caption "5" whether or not its picture loaded.
    EXPECT_EQ(pad->CMD[5]->caption(), QStringLiteral("5"));
    // A missing file is no error; a file that is no picture is.
    EXPECT_EQ(LogText().contains(QStringLiteral("e)frm관리자인증->Form_Load")), c.unreadable != 0) << c.label;
    // In every case the PIN plus confirm still sets m_AdminOK.
    Type(*pad, {0, 0, 7, 0, k확인});
    EXPECT_TRUE(G.m_AdminOK) << c.label;
    // Deleting the day's log file keeps one case's Form_Load error out of the next case's log
    // check.
    QFile::remove(PathOf(DailyLogName(clock_.now.date(), QString())));
  }
}

// Form_Activate runs twice, once in Open and once here, yet exactly one Enter and one Quit line
// are logged.
TEST_F(PinPadTest, ActivationLogsEnterOnceThenQuit) {
  auto pad = Open(인증::설정);
  pad->Form_Activate();
  const QStringList log = LogLines();
  EXPECT_EQ(log.count(QStringLiteral("  [frm관리자인증→Form_Activate] Enter")), 1);
  EXPECT_EQ(log.count(QStringLiteral("  [frm관리자인증→Form_Activate] Quit")), 1);
}

// Captures the pad with a full masked entry and its match message.
TEST_F(PinPadTest, Screenshot) {
  auto pad = Open(인증::설정);
  Type(*pad, {0, 0, 7, 0});
  SaveScreenshot(*pad, QStringLiteral("admin_pin_pad"));
}

}  // namespace
}  // namespace kiosk
