/*
 * Builds the real SettingsWindow over stored keys and checks its controls, its layout and what
 * closing it writes. SetUp copies the skins and fixes the baud rate. TearDown unloads whatever
 * LoadSettingsWindow left loaded, so every test starts with none. Constructing the window directly
 * exercises the load path; LoadSettingsWindow followed by lblTerminate_Click exercises the close,
 * which saves the edits and applies the display settings.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>

#include "admin/frm_setting.h"
#include "common/ini.h"
#include "common/state.h"
#include "common/widgets/boxes.h"
#include "common/widgets/touch.h"
#include "support/window_test.h"

namespace kiosk {
namespace {

QString K(const char16_t* k) { return QString::fromUtf16(k); }

class SettingsWindowTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    CopySkins();
    G.m_BaudRate = 9600;
  }
  void TearDown() override {
    UnloadSettingsWindow();
    WindowTest::TearDown();
  }
};

// "<vbCrLf>" becomes a newline in the text box. visiblesb1 "2" selects "15팀", while the default
// visiblesb2 shows "5팀". 상품확대 "2" gives a partial check. The footer lines "가나", empty and "abc"
// give widths 4, 0 and 3. Screen size 1 selects the second option.
TEST_F(SettingsWindowTest, LoadShowsTheStoredKeysInTheirControls) {
  WriteSetting(K(키::bottomtext2), QStringLiteral("휴대폰번호를<vbCrLf>입력하세요"));
  WriteSetting(K(키::visiblesb1), QStringLiteral("2"));
  WriteSetting(K(키::calltime), QStringLiteral("10초"));
  WriteSetting(K(키::상품확대), QStringLiteral("2"));
  WriteSetting(K(키::prn0_port), QStringLiteral("COM12"));
  WriteSetting(K(키::꼬리말), QStringLiteral("가나!!줄바꿈!!!!줄바꿈!!abc"));
  G.m_ScreenSize = 1;
  SettingsWindow w;
  EXPECT_EQ(w.안내멘트->toPlainText(), QStringLiteral("휴대폰번호를\n입력하세요"));
  EXPECT_EQ(w.Combo1->currentText(), QStringLiteral("15팀"));
  EXPECT_EQ(w.Combo3->currentText(), QStringLiteral("5팀"));
  EXPECT_EQ(w.Combo2->currentText(), QStringLiteral("10초"));
  EXPECT_EQ(w.Combo4->count(), 5);
  EXPECT_EQ(w.prnPort[0]->count(), 9);
  EXPECT_EQ(w.prnPort[0]->currentText(), QStringLiteral("COM12"));
  EXPECT_EQ(w.상품확대->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(w.Slider1->value(), 100);
  EXPECT_TRUE(w.opt화면크기[1]->value());
  EXPECT_FALSE(w.opt화면크기[0]->value());
  EXPECT_EQ(w.꼬리말길이->text(), QStringLiteral("4\n0\n3"));
  EXPECT_TRUE(w.picWait->isHidden());
  EXPECT_EQ(w.picWait->pos(), QPoint(462, 334));
  EXPECT_EQ(w.size(), QSize(1024, 768));
}

// With no stored footer the width label keeps "40". Any edit recomputes it, and an empty footer
// gives an empty label rather than "0" or "40".
TEST_F(SettingsWindowTest, AnEmptyFooterKeepsTheInitialWidthAndEditsUpdateIt) {
  SettingsWindow w;
  EXPECT_EQ(w.꼬리말길이->text(), QStringLiteral("40"));
  w.꼬리말->setPlainText(QStringLiteral("가나다라마\n123456789"));
  EXPECT_EQ(w.꼬리말길이->text(), QStringLiteral("10\n9"));
  w.꼬리말->setPlainText(QString());
  EXPECT_EQ(w.꼬리말길이->text(), QString());
}

// The slider writes alramsound as soon as it moves, before any close.
TEST_F(SettingsWindowTest, SliderWritesTheVolumeAtOnce) {
  SettingsWindow w;
  w.Slider1->setValue(42);
  EXPECT_EQ(ReadSetting(K(키::alramsound)), QStringLiteral("42"));
}

// Under dual monitor use the small layout sits exactly at G.m_LeftO, G.m_TopO. The large layout
// sits 28 and 96 further in, at (128, 146).
TEST_F(SettingsWindowTest, PlacedOverTheMainWindowUnderDualMonitorUse) {
  G.m_UseDualMonitor = true;
  G.m_LeftO = 100;
  G.m_TopO = 50;
  for (const auto& [size, at] : {std::pair{1, QPoint(128, 146)}, std::pair{0, QPoint(100, 50)}}) {
    G.m_ScreenSize = size;
    SettingsWindow w;
    EXPECT_EQ(w.pos(), at) << size;
  }
}

// The close marks the window closed and hides it. It writes newlines as <vbCrLf> and the text
// "abc" as LeftO 0, and G then matches the file.
TEST_F(SettingsWindowTest, CloseWritesTheEditsAndPutsTheDisplaySettingsIntoEffect) {
  SettingsWindow& w = LoadSettingsWindow();
  w.show();
  w.안내멘트->setPlainText(QStringLiteral("첫 줄\n둘째 줄"));
  w.LeftO->setText(QStringLiteral("abc"));
  w.opt화면크기[1]->setValue(true);
  w.opt화면크기[0]->setValue(false);
  w.chkUseLogo->setCheckState(Qt::Checked);
  w.prnName[1]->setText(QStringLiteral("주방"));
  w.lblTerminate_Click();
  EXPECT_TRUE(w.Closed());
  EXPECT_TRUE(w.isHidden());
  EXPECT_EQ(ReadSetting(K(키::bottomtext2)), QStringLiteral("첫 줄<vbCrLf>둘째 줄"));
  EXPECT_EQ(ReadSetting(K(키::LeftO)), QStringLiteral("0"));
  EXPECT_EQ(ReadSetting(K(키::ScreenSize)), QStringLiteral("1"));
  EXPECT_EQ(ReadSetting(K(키::UseLogo)), QStringLiteral("1"));
  EXPECT_EQ(ReadSetting(K(키::prn1_name)), QStringLiteral("주방"));
  EXPECT_EQ(G.m_ScreenSize, 1);
  EXPECT_TRUE(G.m_UseLogo);
  EXPECT_EQ(G.m_LeftO, 0);
}

// Captures the window with a footer, a printer name, a port and a speed filled in.
TEST_F(SettingsWindowTest, Screenshot) {
  WriteSetting(K(키::꼬리말), QStringLiteral("감사합니다!!줄바꿈!!또 오세요"));
  WriteSetting(K(키::prn0_name), QStringLiteral("접수 프린터"));
  WriteSetting(K(키::prn0_port), QStringLiteral("COM1"));
  WriteSetting(K(키::prn_conn_speed), QStringLiteral("9600"));
  SettingsWindow w;
  w.show();
  SaveScreenshot(w, QStringLiteral("admin_settings"));
}

}  // namespace
}  // namespace kiosk
