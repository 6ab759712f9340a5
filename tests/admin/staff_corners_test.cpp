/*
 * Exercises the main window's hidden staff corners, with a modal driver acting as the user. For a
 * PIN pad the driver records the caller, activates the pad, notes whether backdrop frame 5 is
 * visible, types pinKeys_, and cancels if the pad is still open. For the settings window it
 * records the window, runs onSettings_ and closes it through lblTerminate_Click. The browser
 * opener only collects URLs. TearDown drops the main window, then unloads the settings window and
 * clears both hooks.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "admin/frm_admin_auth.h"
#include "admin/frm_setting.h"
#include "admin/modal.h"
#include "common/widgets/boxes.h"
#include "common/widgets/touch.h"
#include "common/ini.h"
#include "common/state.h"
#include "main_window/frm_main.h"
#include "main_window/staff_corners.h"
#include "reception/menu_picker.h"
#include "support/window_test.h"

namespace kiosk {
namespace {

class StaffCornersTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    CopySkins();
    G.m_AdminPIN = QStringLiteral("4321");
    SetModalDriver([this](QWidget& shown) {
      if (auto* pad = dynamic_cast<AdminPinPad*>(&shown)) {
        ++pads_;
        callers_ << pad->m_Caller;
        pad->Form_Activate();
        // Read while the pad is up, since frame 5 is the backdrop behind it in the large layout.
        backdropDuringPad_ = w_ && !w_->picFrame[5]->isHidden();
        for (int k : pinKeys_) pad->CMD_Click(k);
        // Key 12 is cancel, so a refused PIN still ends with the pad closed and no verdict.
        if (pad->isVisible()) pad->CMD_Click(12);
      } else if (auto* settings = dynamic_cast<SettingsWindow*>(&shown)) {
        shownSettings_.push_back(settings);
        if (onSettings_) onSettings_(*settings);
        settings->lblTerminate_Click();
      }
    });
    SetBrowserOpener([this](const QUrl& url) { opened_.push_back(url); });
  }
  void TearDown() override {
    w_.reset();
    UnloadSettingsWindow();
    SetModalDriver(nullptr);
    SetBrowserOpener(nullptr);
    WindowTest::TearDown();
  }
  MainWindow& Make() {
    w_ = std::make_unique<MainWindow>();
    return *w_;
  }
  std::unique_ptr<MainWindow> w_;
  std::vector<int> pinKeys_;
  int pads_ = 0;
  QStringList callers_;
  bool backdropDuringPad_ = false;
  std::vector<SettingsWindow*> shownSettings_;
  std::function<void(SettingsWindow&)> onSettings_;
  std::vector<QUrl> opened_;
};

// Corner 0 of lblConfig_Click opens no pad and loads no settings window.
TEST_F(StaffCornersTest, StartScreenCornerZeroDoesNothing) {
  MainWindow& w = Make();
  w.lblConfig_Click(0);
  EXPECT_EQ(pads_, 0);
  EXPECT_EQ(LoadedSettingsWindow(), nullptr);
}

// The settings window is loaded before the pad asks for the PIN. It stays loaded and hidden after
// a refusal, and its load has already written the calltime default. The accepted visit through
// picLogo_Click shows that same window. After its close the window is unloaded, and the edited
// notice reaches the main caption with CR LF line breaks.
TEST_F(StaffCornersTest, RefusedPinKeepsTheLoadedWindowForTheNextAcceptedVisit) {
  MainWindow& w = Make();
  pinKeys_ = {1, 2, 3};
  w.lblConfig_Click(1);
  EXPECT_EQ(pads_, 1);
  EXPECT_EQ(callers_, QStringList{QStringLiteral("설정")});
  EXPECT_TRUE(shownSettings_.empty());
  EXPECT_FALSE(G.m_AdminOK);
  SettingsWindow* loaded = LoadedSettingsWindow();
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->isHidden());
  // The load wrote its defaults although the PIN was refused.
  EXPECT_EQ(ReadSetting(QString::fromUtf16(키::calltime)), QStringLiteral("5초"));

  pinKeys_ = {4, 3, 2, 1, 14};
  onSettings_ = [](SettingsWindow& s) { s.안내멘트->setPlainText(QStringLiteral("새 안내\n두 줄")); };
  w.picLogo_Click();
  ASSERT_EQ(shownSettings_.size(), 1u);
  EXPECT_EQ(shownSettings_[0], loaded);
  EXPECT_EQ(LoadedSettingsWindow(), nullptr);  // unloaded after its close
  EXPECT_EQ(w.ssp안내멘트->caption(), QStringLiteral("새 안내\r\n두 줄"));
}

// Choosing the small option resizes the main window from 1080 to 1024 wide at close. The backdrop
// shown during the pad is hidden again.
TEST_F(StaffCornersTest, SavedScreenSizeTakesEffectAndTheBackdropIsGone) {
  G.m_ScreenSize = 1;
  MainWindow& w = Make();
  ASSERT_EQ(w.width(), 1080);
  pinKeys_ = {4, 3, 2, 1, 14};
  onSettings_ = [](SettingsWindow& s) {
    s.opt화면크기[0]->setValue(true);
    s.opt화면크기[1]->setValue(false);
  };
  w.lblConfig_Click(1);
  EXPECT_TRUE(backdropDuringPad_);
  EXPECT_EQ(G.m_ScreenSize, 0);
  EXPECT_EQ(w.width(), 1024);
  EXPECT_TRUE(w.picFrame[5]->isHidden());
}

// No backdrop shows in the small layout. With no keys typed the pad is cancelled, so the exit
// corner ends nothing.
TEST_F(StaffCornersTest, NoBackdropInTheSmallLayout) {
  G.m_ScreenSize = 0;
  MainWindow& w = Make();
  w.show();
  w.lblTerminate_Click(1);
  EXPECT_FALSE(backdropDuringPad_);
  EXPECT_EQ(callers_, QStringList{QStringLiteral("종료")});
  EXPECT_TRUE(ended_.empty());
}

// The exit corner ends the program with code 0 on the PIN alone, with no confirm key.
TEST_F(StaffCornersTest, ExitCornerEndsTheProgramOnTheRightPin) {
  MainWindow& w = Make();
  pinKeys_ = {4, 3, 2, 1};
  w.lblTerminate_Click(0);
  EXPECT_EQ(ended_, std::vector<int>{0});
}

// Corner 2 hides closed-screen frame 4 only with G.m_HoursGate on, and corner 3 always hides
// notice frame 6. Corner 7 does nothing and opens no pad.
TEST_F(StaffCornersTest, ClosedScreenHidesOnlyWithTheGateOnAndTheNoticeAlways) {
  MainWindow& w = Make();
  w.show();
  for (const bool gate : {false, true}) {
    G.m_HoursGate = gate;
    w.picFrame[4]->show();
    w.lblTerminate_Click(2);
    EXPECT_EQ(w.picFrame[4]->isVisible(), !gate);
  }
  w.picFrame[6]->show();
  w.lblTerminate_Click(3);
  EXPECT_FALSE(w.picFrame[6]->isVisible());
  w.lblTerminate_Click(7);
  EXPECT_EQ(pads_, 0);
}

// An https base keeps its host and port, an http base becomes https with its port dropped, and an
// empty base opens nothing. 개인정보 opens Info2.php and 이용약관 opens Info1.php under /details.
TEST_F(StaffCornersTest, DetailsPagesOpenOnTheServicesOwnHttpsHostOnly) {
  MainWindow& w = Make();
  G.m_BaseURL = QStringLiteral("https://127.0.0.1:8443");
  w.lbl개인정보_Click();
  w.lbl이용약관_Click();
  G.m_BaseURL = QStringLiteral("http://store.test:8080");
  w.lbl개인정보_Click();
  G.m_BaseURL.clear();
  w.lbl이용약관_Click();
  ASSERT_EQ(opened_.size(), 3u);
  EXPECT_EQ(opened_[0].toString(), QStringLiteral("https://127.0.0.1:8443/details/Info2.php"));
  EXPECT_EQ(opened_[1].toString(), QStringLiteral("https://127.0.0.1:8443/details/Info1.php"));
  EXPECT_EQ(opened_[2].toString(), QStringLiteral("https://store.test/details/Info2.php"));
}

// The fake picker records the cart it receives, adds an item and clears G.m_OrderSelected as a
// cancel. The cart then stays as it was, and the maker receives true for the large layout.
TEST_F(StaffCornersTest, MenuButtonOpensThePickerAndRedrawsTheCart) {
  // A picker whose guest chooses more and then cancels.
  struct CancellingPicker : MenuPicker {
    std::vector<QString>* carts;
    explicit CancellingPicker(std::vector<QString>* c) : carts(c) {}
    void ShowModal() override {
      // The main window sets m_FirstActivated before calling ShowModal.
      EXPECT_TRUE(m_FirstActivated);
      carts->push_back(m_SELECTED);
      m_SELECTED += QStringLiteral("◈◈◈만두◈1◈2◈5000◈10000");
      G.m_OrderSelected = false;
    }
  };
  std::vector<QString> carts;
  std::vector<bool> wide;
  SetMenuPickerMaker([&](bool w) {
    wide.push_back(w);
    return std::make_unique<CancellingPicker>(&carts);
  });
  G.m_ScreenSize = 1;
  MainWindow& w = Make();
  G.m_OrderCart = QStringLiteral("칼국수◈1◈1◈9000◈9000");
  w.lbl메뉴추가_Click();
  SetMenuPickerMaker(nullptr);
  EXPECT_EQ(wide, std::vector<bool>{true});
  EXPECT_EQ(carts, std::vector<QString>{QStringLiteral("칼국수◈1◈1◈9000◈9000")});
  EXPECT_EQ(G.m_OrderCart, QStringLiteral("칼국수◈1◈1◈9000◈9000"));
  // The backdrop frame 5 is hidden again once the picker returns.
  EXPECT_TRUE(w.picFrame[5]->isHidden());
}

}  // namespace
}  // namespace kiosk
