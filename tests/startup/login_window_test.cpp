/*
 * Tests the login window with no web service behind it: its layout and pictures after load, how a
 * stored login record fills the boxes at the first activation, how its two toggles are coupled,
 * and how Enter moves focus. Each test builds the window through Load. Most tests drive the first
 * activation by hand, setting m_FirstActivated and calling Form_Activate, rather than waiting for
 * the event loop. An empty log under _WinHttp stands for no login request having been sent.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "common/state.h"
#include "common/widgets/boxes.h"
#include "common/widgets/touch.h"
#include "platform/user_settings.h"
#include "startup/frm_login.h"
#include "startup/saved_login.h"
#include "support/wait_until.h"
#include "support/window_test.h"

namespace kiosk {
namespace {

// The login window without the web service: its load, its states, its keys.
class LoginWindowTest : public test::WindowTest {
 protected:
  // Writes the remembered record under Login/A. ASSERT_TRUE inside a void helper only returns from
  // this helper on failure, so the calling test goes on after a failed write.
  void StoreRecord(const QString& value) {
    ASSERT_TRUE(WriteUserSetting(QStringLiteral("Login"), QStringLiteral("A"), value));
  }
  LoginWindow& Load() { return LoginForm(); }
  // Shows the window and waits until it is active, so that clicks and keys sent through QTest
  // reach it. A timeout is only recorded as a failure, and the window is returned anyway.
  LoginWindow& ShowActive() {
    LoginWindow& w = Load();
    w.show();
    w.activateWindow();
    EXPECT_TRUE(test::WaitUntilActive(w, QStringLiteral("the login window")));
    return w;
  }
  // Centre of c in the coordinates of its top-level window, which is what a click on the window
  // handle takes.
  QPoint InWindow(QWidget* c) { return c->mapTo(c->window(), c->rect().center()); }
};

// The mask is one pixel larger each way than the 450 x 515 window. lblLogin starts opaque and
// covers the button, so LoginAvailable is false until the first activation.
TEST_F(LoginWindowTest, LoadLaysOutTheWindowAndCoversTheButton) {
  CopySkins();
  LoginWindow& w = Load();
  EXPECT_EQ(w.size(), QSize(450, 515));
  EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(w.mask().boundingRect(), QRect(0, 0, 451, 516));
  EXPECT_EQ(w.ID->geometry(), QRect(51, 243, 342, 38));
  EXPECT_EQ(w.PW->geometry(), QRect(51, 309, 342, 38));
  EXPECT_EQ(w.PW->echoMode(), QLineEdit::Password);
  EXPECT_EQ(w.chkLoadValue[1]->geometry(), QRect(230, 367, 29, 29));
  EXPECT_EQ(w.lblLogin->geometry(), QRect(50, 439, 350, 76));
  EXPECT_EQ(w.lbl앱이름->text(), QStringLiteral("뮤타르노"));
  EXPECT_EQ(w.lbl앱이름->textFormat(), Qt::PlainText);
  EXPECT_EQ(w.picWait->geometry(), QRect(175, 208, 100, 100));  // 207.5 rounds to even
  EXPECT_FALSE(w.picWait->isVisibleTo(&w));
  EXPECT_EQ(w.imgWait->geometry(), QRect(16, 16, 64, 64));
  EXPECT_FALSE(w.backgroundPicture().isNull());
  EXPECT_FALSE(w.imgWait->picture().isNull());
  // Both toggles share one pressed picture.
  EXPECT_EQ(w.chkLoadValue[1]->pictureDown().toImage(), w.chkLoadValue[0]->pictureDown().toImage());
  EXPECT_FALSE(w.LoginAvailable());
  EXPECT_TRUE(w.lblLogin->opaque());
  EXPECT_EQ(w.lblLogin->backColor(), QColor(45, 36, 29));
  EXPECT_TRUE(LogText().isEmpty());
}

// With no skin folder the pictures stay null and no error is logged, and the first activation
// still runs.
TEST_F(LoginWindowTest, WithoutSkinsTheWindowStillLoads) {
  LoginWindow& w = Load();
  EXPECT_TRUE(w.backgroundPicture().isNull());
  EXPECT_TRUE(w.imgWait->picture().isNull());
  EXPECT_TRUE(LogText().isEmpty());
  w.m_FirstActivated = true;
  w.Form_Activate();
  SaveScreenshot(w, QStringLiteral("login-no-skins"));
}

// The file starts like a GIF but holds no picture.
TEST_F(LoginWindowTest, AnUnreadableSkinPictureIsReportedAndEndsTheLoad) {
  QDir().mkpath(G.m_SkinPath);
  WriteFileBytes(QStringLiteral("skin2/0001.gif"), "GIF89a broken");
  StoreRecord(QStringLiteral("True◈False◈id◈pw"));
  LoginWindow& w = Load();
  EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("e)frmLogin->Form_Load[Erl:=2, Eno:=481]"),
                                     QStringLiteral("   Invalid picture")}));
  // The record is read only after the pictures, so the error leaves LoginRecord empty even though
  // a record was stored.
  EXPECT_TRUE(w.LoginRecord().isEmpty()) << "the steps after the error did not run";
}

TEST_F(LoginWindowTest, FirstActivationWithoutARecordUncoversTheButton) {
  LoginWindow& w = Load();
  // With no stored record the fields read as two False flags and two empty strings.
  EXPECT_EQ(w.LoginRecord(), (QStringList{QStringLiteral("False"), QStringLiteral("False"), QString(), QString()}));
  EXPECT_FALSE(w.chkLoadValue[0]->value());
  w.m_FirstActivated = true;
  w.Form_Activate();
  EXPECT_FALSE(w.m_FirstActivated);
  EXPECT_TRUE(w.LoginAvailable());
  EXPECT_FALSE(w.lblLogin->opaque());
  EXPECT_TRUE(w.ID->text().isEmpty());
  w.Form_Activate();  // later activations, as after a message box
  // The second call, with the flag already false, only logs Enter and Quit.
  EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("  [frmLogin→Form_Activate] Enter"),
                                     QStringLiteral("  [frmLogin→Form_Activate] Quit")}));
  EXPECT_TRUE(LogText(QStringLiteral("_WinHttp")).isEmpty()) << "no request";
}

// Fields split on ◈ go in this order: remember into chkLoadValue[0], automatic into
// chkLoadValue[1], then the id and the password.
TEST_F(LoginWindowTest, ARememberedRecordFillsTheBoxesAndWaitsForTheOperator) {
  CopySkins();
  StoreRecord(QStringLiteral("True◈False◈가게01◈clear-pw"));  // a password kept in clear is still read
  LoginWindow& w = Load();
  EXPECT_TRUE(w.chkLoadValue[0]->value());
  EXPECT_FALSE(w.chkLoadValue[1]->value());
  EXPECT_TRUE(w.ID->text().isEmpty()) << "filled at the first activation";
  w.m_FirstActivated = true;
  w.Form_Activate();
  EXPECT_EQ(w.ID->text(), QStringLiteral("가게01"));
  EXPECT_EQ(w.PW->text(), QStringLiteral("clear-pw"));
  EXPECT_TRUE(w.ID->isEnabled());
  EXPECT_TRUE(w.LoginAvailable());
  EXPECT_TRUE(LogText(QStringLiteral("_WinHttp")).isEmpty());
  SaveScreenshot(w, QStringLiteral("login-remembered"));
}

// Starting with both toggles off: automatic turns both on, remember turns only remember off,
// automatic again turns automatic off and remember back on, and remember then turns it off.
TEST_F(LoginWindowTest, TheAutomaticToggleTurnsTheRememberToggleOn) {
  LoginWindow& w = ShowActive();
  struct Tap {
    int toggle;
    bool remember, automatic;
  };
  // Turning automatic login off still turns remember on; remember alone is free.
  for (const Tap& t : {Tap{1, true, true}, Tap{0, false, true}, Tap{1, true, false}, Tap{0, false, false}}) {
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, InWindow(w.chkLoadValue[size_t(t.toggle)]));
    // Waiting past the double-click interval keeps the next tap from being read as a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    EXPECT_EQ(w.chkLoadValue[0]->value(), t.remember) << "tap on " << t.toggle;
    EXPECT_EQ(w.chkLoadValue[1]->value(), t.automatic) << "tap on " << t.toggle;
  }
}

TEST_F(LoginWindowTest, EnterMovesOnLikeTabAndNeverLogsInOutsideThePassword) {
  LoginWindow& w = ShowActive();
  w.m_FirstActivated = true;
  w.Form_Activate();
  struct Row {
    QWidget* from;
    QWidget* to;
  };
  // Return moves focus as Tab would: from the id box to the password, and from the remember toggle
  // to the automatic one.
  for (const Row& r : {Row{w.ID, w.PW}, Row{w.chkLoadValue[0], w.chkLoadValue[1]}}) {
    r.from->setFocus();
    QTest::keyClick(r.from, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), r.to) << r.from->objectName().toStdString();
  }
  w.ID->setFocus();
  QTest::keyClick(w.ID, Qt::Key_Enter);  // the keypad's Enter too
  EXPECT_EQ(QApplication::focusWidget(), w.PW);
  EXPECT_TRUE(LogText(QStringLiteral("_WinHttp")).isEmpty());
}

TEST_F(LoginWindowTest, EnterInThePasswordDoesNothingWhileTheButtonIsCovered) {
  LoginWindow& w = ShowActive();
  w.PW->setFocus();
  // Carriage return, passed by reference so that Form_KeyPress could zero it. With no activation
  // run, the button stays covered, so the key is kept, no request is sent and no failure is
  // counted.
  int key = 13;
  w.Form_KeyPress(key);
  EXPECT_EQ(key, 13) << "not swallowed";
  EXPECT_TRUE(LogText(QStringLiteral("_WinHttp")).isEmpty());
  EXPECT_EQ(w.FailCount(), 0);
}

}  // namespace
}  // namespace kiosk
