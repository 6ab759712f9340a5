/*
 * Drives the kiosk login window against a local demo store service reached over HTTPS with the
 * test CA, and checks what each way of logging in leaves behind. Each test writes install.ini and,
 * where needed, a saved login record, then opens the window with its first activation and types an
 * ID and password. It logs in by a click, an Enter or an automatic login. It then checks the
 * requests the service recorded, the message boxes, the globals in G, the stored record, the log
 * lines and whether the main window loaded. Table tests run every row in one loop and reset forms,
 * requests, boxes and log files at the start of each row, so no row sees another row's results.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include "common/http.h"
#include "common/ini.h"
#include "common/installation.h"
#include "common/log.h"
#include "common/state.h"
#include "common/widgets/boxes.h"
#include "common/widgets/touch.h"
#include "main_window/frm_main.h"
#include "platform/program_folder.h"
#include "menu/menu_table.h"
#include "platform/message_box_qt.h"
#include "platform/user_protect.h"
#include "platform/user_settings.h"
#include "startup/frm_login.h"
#include "startup/main_entry.h"
#include "startup/saved_login.h"
#include "store_service.h"
#include "support/fifo_release.h"
#include "support/other_user.h"
#include "support/raw_peer.h"
#include "support/store_fixture.h"
#include "support/wait_until.h"
#include "support/window_test.h"

namespace kiosk {
namespace {

// Path of the login request; used to pick the login calls out of the recorded requests and as the
// tail of the URL the log shows.
const QString kLogins = QStringLiteral("/program/logins.php");

// Shortcut to the shared test PKI: the store's CA file, an unrelated CA, and a certificate and key
// for the wrong host name.
const store::TestPki& Pki() { return test::StoreTest::Pki(); }

// The login window against the local store service over HTTPS with the test CA.
class LoginTest : public test::WindowTest {
 protected:
  // The base setup runs first, then a demo store is started. If it fails to start, the assertion
  // stops the test with the service's error text. Install then writes its URLs and the test CA
  // with AllowHttpFallback "0", so no test falls back to http unless it installs "1" itself.
  void SetUp() override {
    WindowTest::SetUp();
    QString error;
    service_ = test::StoreTest::StartDemoStore(&error);
    ASSERT_TRUE(service_) << error.toStdString();
    Install(service_->HttpsBaseUrl(), service_->HttpBaseUrl(), Pki().caFile, QStringLiteral("0"));
  }
  // Forms are destroyed while the service is still up; only then is the service stopped and the
  // base teardown run.
  void TearDown() override {
    DestroyAllForms();
    service_->Stop();
    WindowTest::TearDown();
  }

  // The installation file is removed first, so a key written for an earlier row cannot survive
  // into the next one. The four values are then written one by one into the server section; allow
  // is the text "0" or "1".
  void Install(const QString& https, const QString& http, const QString& ca, const QString& allow) {
    QFile::remove(InstallationFile());
    // Section and key names are the UTF-16 constants of 설치키, used as they are.
    const QString s = QString::fromUtf16(설치키::서버);
    WriteIni(s, QString::fromUtf16(설치키::BaseUrl), https, InstallationFile());
    WriteIni(s, QString::fromUtf16(설치키::HttpBaseUrl), http, InstallationFile());
    WriteIni(s, QString::fromUtf16(설치키::CaFile), ca, InstallationFile());
    WriteIni(s, QString::fromUtf16(설치키::AllowHttpFallback), allow, InstallationFile());
  }
  // Starts an empty store only to get a port, then stops it, so the returned https URL names a
  // port on which nothing listens any more and a connection to it is refused.
  QString RefusedHttpsBase() {
    store::StoreService closed(store::StoreData{});
    EXPECT_TRUE(closed.Start());
    const QString url = QStringLiteral("https://127.0.0.1:%1").arg(closed.HttpPort());
    closed.Stop();
    return url;
  }
  // Login/A is the saved login record: remember, automatic, ID and password, joined by ◈, for
  // example "True◈False◈demo◈demo1234".
  void StoreRecord(const QString& value) {
    ASSERT_TRUE(WriteUserSetting(QStringLiteral("Login"), QStringLiteral("A"), value));
  }
  QString StoredRecord() { return ReadUserSetting(QStringLiteral("Login"), QStringLiteral("A")); }

  // Loaded and given its first activation, as Main and the window system do.
  LoginWindow& Open() {
    // Setting m_FirstActivated before calling Form_Activate makes the call behave as the first
    // activation, which is where an automatic login starts.
    LoginWindow& w = LoginForm();
    w.m_FirstActivated = true;
    w.Form_Activate();
    return w;
  }
  void Type(LoginWindow& w, const QString& id, const QString& pw) {
    // The text is set directly; no key events reach the boxes.
    w.ID->setText(id);
    w.PW->setText(pw);
  }
  // Each entry is the scheme, a colon and the path, for example "https:/program/logins.php", so
  // one list shows both the order of the requests and which scheme served each.
  QStringList Paths() const {
    QStringList paths;
    for (const auto& r : service_->Requests()) paths << r.scheme + u':' + r.path;
    return paths;
  }
  // A copy of the boxes recorded so far, taken fresh at each call.
  std::vector<test::RecordingBoxes::Box> Boxes() const { return boxes_.boxes; }

  // The demo store started in SetUp and shared by every test of the fixture.
  std::unique_ptr<store::StoreService> service_;
};

TEST_F(LoginTest, SuccessFixesTheLoginValuesLoadsTheCatalogueAndOpensTheMainWindow) {
  // Skins are copied so the window is laid out with its real images and the clicks below land on
  // real geometry.
  CopySkins();
  LoginWindow& w = Open();
  w.show();
  // Clicks need the window on screen; otherwise mouseClick has nothing to hit.
  ASSERT_TRUE(test::WaitUntilExposed(w, QStringLiteral("the login window")));
  Type(w, QStringLiteral("demo"), QStringLiteral("demo1234"));
  // Tapping the first check box turns "remember" on; the assertion makes sure the tap landed
  // before the login is started.
  QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, w.chkLoadValue[0]->geometry().center());
  ASSERT_TRUE(w.chkLoadValue[0]->value());
  // The login is started by a tap on the label's center, as a user would do it.
  QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, w.lblLogin->geometry().center());

  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(G.m_BaseURL, service_->HttpsBaseUrl());
  EXPECT_EQ(G.m_LoginID, QStringLiteral("demo"));
  EXPECT_EQ(G.m_LoginPassword, QStringLiteral("demo1234"));
  // The admin PIN is expected to equal the password used to log in.
  EXPECT_EQ(G.m_AdminPIN, QStringLiteral("demo1234"));
  EXPECT_EQ(G.m_StoreNo, QStringLiteral("1024"));
  EXPECT_EQ(G.m_StoreName, QStringLiteral("데모 식당"));
  // The four login-time requests come first, then the two the main window makes on its first reset
  // and settings load; any extra or repeated request breaks the match.
  EXPECT_EQ(Paths(), (QStringList{QStringLiteral("https:/program/logins.php"),
                                  QStringLiteral("https:/Admin/categoryloading.php"),
                                  QStringLiteral("https:/Admin/menuloading1.php"),
                                  QStringLiteral("https:/program/waitloading.php"),
                                  // the main window's first reset and settings load
                                  QStringLiteral("https:/Admin/functioncheck.php"),
                                  QStringLiteral("https:/program/WaitLoad.php")}));
  // The request body carries the password in clear, while the log line checked below masks it.
  EXPECT_EQ(service_->RequestsFor(kLogins)[0].text, QStringLiteral("ID=demo&PassWord=demo1234"));
  // The menu load asks for the category 전체 as the last field of its body.
  EXPECT_TRUE(service_->RequestsFor(QStringLiteral("/Admin/menuloading1.php"))[0].text.endsWith(u"&category=전체"));
  EXPECT_GT(m_MenuTable.RowCount(), 0);
  EXPECT_GT(m_CategoryTable.RowCount(), 0);
  // This switch comes from what the settings load read, so it shows that the load took effect.
  EXPECT_TRUE(G.m_AskTableShare) << "switches read";

  // The record: remember on, automatic off, the password protected.
  const QStringList record = StoredRecord().split(u'◈');
  // Exactly four fields are expected, so a ◈ inside a value would show up here.
  ASSERT_EQ(record.size(), 4);
  EXPECT_EQ(record.mid(0, 3), (QStringList{QStringLiteral("True"), QStringLiteral("False"), QStringLiteral("demo")}));
  // The fourth field is stored protected and only UnprotectForUser gives the password back.
  EXPECT_EQ(UnprotectForUser(record[3]), QStringLiteral("demo1234"));

  EXPECT_FALSE(LoginFormLoaded()) << "the login window is unloaded";
  ASSERT_TRUE(MainFormLoaded());
  EXPECT_TRUE(MainForm().isVisible());
  // The main window clears m_FirstActivated once its first activation has run; the wait polls for
  // that.
  EXPECT_TRUE(test::WaitUntil(QStringLiteral("the main window's first activation"),
                              [] { return !MainForm().m_FirstActivated; }));

  const QString url = service_->HttpsBaseUrl() + kLogins;
  // The _WinHttp log shows the URL with the password replaced by asterisks, then the reply line by
  // line, ending with an empty line.
  EXPECT_EQ(LogLines(QStringLiteral("_WinHttp")),
            (QStringList{QStringLiteral("logins() ... ") + url + QStringLiteral("?ID=demo&PassWord=********"),
                         QStringLiteral("logins() ... ResponseStr:"), QStringLiteral("성공"),
                         QStringLiteral("번호[1024]번호"), QStringLiteral("storename[데모 식당]storename"),
                         QString()}));
  // Later activations (the window system's, after the taps) only log "Quit".
  EXPECT_EQ(LogLines().filter(QStringLiteral("] Enter")),
            (QStringList{QStringLiteral("  [frmLogin→Form_Activate] Enter"),
                         QStringLiteral("  [frmMain→Form_Activate] Enter")}));
}

// Each attempt uses a different wrong password, so a stale value would show in the checks on PW.
TEST_F(LoginTest, TwoFailuresShowThePlainBoxAndTheThirdEndsTheProgram) {
  LoginWindow& w = Open();
  for (int attempt = 1; attempt <= 3; ++attempt) {
    Type(w, QStringLiteral("demo"), QStringLiteral("wrong%1").arg(attempt));
    w.lblLogin_Click();
    // FailCount rises by one on each failed attempt, 1, 2, 3.
    EXPECT_EQ(w.FailCount(), attempt);
    if (attempt < 3) {
      // After the first and second failures the window stays usable, with the typed text left in
      // place, and the program is not ended.
      EXPECT_TRUE(w.LoginAvailable());
      EXPECT_TRUE(w.ID->isEnabled());
      EXPECT_EQ(w.PW->text(), QStringLiteral("wrong%1").arg(attempt)) << "the boxes stay as they are";
      EXPECT_TRUE(ended_.empty());
    }
  }
  const auto boxes = Boxes();
  // Two plain failure boxes and then one critical box: the third failure shows a different text
  // and ends the program.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_FALSE(boxes[0].critical);
  EXPECT_EQ(boxes[0].text, QStringLiteral("로그인에 실패했습니다."));
  EXPECT_FALSE(boxes[1].critical);
  EXPECT_TRUE(boxes[2].critical);
  EXPECT_EQ(boxes[2].text, QStringLiteral("로그인에 3번 실패하여 종료합니다."));
  // ended_ holds the exit codes asked for: a single end with code 0.
  EXPECT_EQ(ended_, std::vector<int>{0});
  EXPECT_TRUE(G.m_LoginID.isEmpty());
  // Neither the login globals nor the record are written after failures, and waitloading.php is
  // never requested.
  EXPECT_TRUE(StoredRecord().isEmpty());
  EXPECT_FALSE(MainFormLoaded());
  EXPECT_EQ(service_->RequestsFor(QStringLiteral("/program/waitloading.php")).size(), 0u);
}

TEST_F(LoginTest, AutomaticLoginStartsAtTheFirstActivationWithTheBoxesLocked) {
  // A record with both remember and automatic on, in the form BuildSavedLogin produces.
  StoreRecord(BuildSavedLogin(true, true, QStringLiteral("demo"), QStringLiteral("demo1234")));
  LoginWindow& w = LoginForm();
  // The record is applied when the form loads, before any activation: the automatic box is already
  // on.
  EXPECT_TRUE(w.chkLoadValue[1]->value());
  // The QPointer clears itself when the window is deleted, which shows the deletion below.
  QPointer<LoginWindow> login(&w);
  w.m_FirstActivated = true;
  w.Form_Activate();
  // The first activation alone sends the login; nothing is typed or clicked.
  EXPECT_EQ(Paths().value(0), QStringLiteral("https:/program/logins.php"));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(LoginFormLoaded());
  // The login window was only scheduled for deletion; delivering the pending DeferredDelete events
  // deletes it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(login) << "deleted once the event loop runs";
  EXPECT_TRUE(MainFormLoaded());
  EXPECT_EQ(G.m_LoginID, QStringLiteral("demo"));
}

TEST_F(LoginTest, AFailedAutomaticLoginLeavesTheWindowUsable) {
  // An old password makes the automatic login fail at the first activation.
  StoreRecord(BuildSavedLogin(true, true, QStringLiteral("demo"), QStringLiteral("old-password")));
  LoginWindow& w = Open();
  // One failure box, then the ID and password boxes and the login are enabled again; the automatic
  // login had locked them.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, QStringLiteral("로그인에 실패했습니다."));
  EXPECT_EQ(w.FailCount(), 1);
  EXPECT_TRUE(w.ID->isEnabled());
  EXPECT_TRUE(w.PW->isEnabled());
  EXPECT_TRUE(w.LoginAvailable());
}

TEST_F(LoginTest, AutomaticWithoutRememberFailsWithEmptyBoxes) {
  // Automatic is on but remember is off, so the record carries no ID and no password.
  StoreRecord(QStringLiteral("False◈True◈◈"));
  LoginWindow& w = Open();
  EXPECT_TRUE(w.ID->text().isEmpty());
  // The login is still sent, with both fields empty, and it fails.
  EXPECT_EQ(service_->RequestsFor(kLogins).at(0).text, QStringLiteral("ID=&PassWord="));
  EXPECT_EQ(w.FailCount(), 1);
}

TEST_F(LoginTest, AClearTextRecordIsReadAndRewrittenProtected) {
  // The password field holds the password in clear, not protected.
  StoreRecord(QStringLiteral("True◈False◈demo◈demo1234"));
  LoginWindow& w = Open();
  // The clear password is read as it is into the password box.
  EXPECT_EQ(w.PW->text(), QStringLiteral("demo1234"));
  w.lblLogin_Click();
  EXPECT_TRUE(MainFormLoaded());
  const QString stored = StoredRecord();
  // After the successful login the record is rewritten: the clear password is gone from the raw
  // value, yet ReadSavedLogin still gives it back.
  EXPECT_FALSE(stored.contains(QStringLiteral("demo1234")));
  EXPECT_EQ(ReadSavedLogin()[3], QStringLiteral("demo1234"));
}

TEST_F(LoginTest, RememberOffStoresNeitherIdNorPassword) {
  LoginWindow& w = Open();
  // With remember off, the record keeps empty ID and password fields.
  w.chkLoadValue[0]->setValue(false);
  Type(w, QStringLiteral("demo"), QStringLiteral("demo1234"));
  w.lblLogin_Click();
  // Only the two flags survive: "False◈False◈◈".
  EXPECT_EQ(StoredRecord(), QStringLiteral("False◈False◈◈"));
}

TEST_F(LoginTest, EnterInThePasswordLogsIn) {
  LoginWindow& w = Open();
  w.show();
  w.activateWindow();
  // Waits until the window is active, so the key click reaches a focused password box.
  ASSERT_TRUE(test::WaitUntilActive(w, QStringLiteral("the login window")));
  Type(w, QStringLiteral("demo"), QStringLiteral("demo1234"));
  w.PW->setFocus();
  // Return is sent to the password box itself; the next test sends it to the window instead.
  QTest::keyClick(w.PW, Qt::Key_Return);
  EXPECT_TRUE(MainFormLoaded());
}

// The line edits pass an Enter they ignore on to their window: the key must
// still be handled once, whichever control has the focus.
TEST_F(LoginTest, OneEnterIsHandledOnce) {
  // One row per case: where the focus is, the password to type, and how many login requests and
  // failure boxes are expected.
  struct Row {
    const char* name;
    bool inPassword;
    const char* password;
    size_t requests;
    size_t failureBoxes;
  };
  // The right password gives one request and no box; a wrong one gives one request and one box;
  // Enter in the ID box sends nothing.
  const std::vector<Row> rows{
      {"right password", true, "demo1234", 1, 0},
      {"wrong password", true, "wrong", 1, 1},
      {"in the ID", false, "demo1234", 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row starts from no forms, no recorded requests and no recorded boxes.
    DestroyAllForms();
    service_->ClearRequests();
    boxes_.boxes.clear();
    // Held through a QPointer, because a successful login deletes the window while the row still
    // uses it.
    QPointer<LoginWindow> w(&Open());
    w->show();
    w->activateWindow();
    ASSERT_TRUE(test::WaitUntilActive(*w, QStringLiteral("the login window")));
    Type(*w, QStringLiteral("demo"), QString::fromUtf8(r.password));
    (r.inPassword ? w->PW : w->ID)->setFocus();
    // The key goes to the window handle, not to the widget, so the line edit and the window each
    // get their chance at it.
    QTest::keyClick(w->windowHandle(), Qt::Key_Return);  // as the window system delivers it
    // Posted events are run, so a second handling of the same Enter would have happened before the
    // checks.
    QCoreApplication::processEvents();

    EXPECT_EQ(service_->RequestsFor(kLogins).size(), r.requests);
    EXPECT_EQ(Boxes().size(), r.failureBoxes);
    if (r.requests == 1 && r.failureBoxes == 0) {
      EXPECT_TRUE(MainFormLoaded());
      // A single waitloading.php request shows that the login ran once and not twice.
      EXPECT_EQ(service_->RequestsFor(QStringLiteral("/program/waitloading.php")).size(), 1u) << "one login, not two";
    }
    if (r.failureBoxes > 0) {
      EXPECT_EQ(w->FailCount(), 1);
    }
    if (!r.inPassword) {
      // Enter in the ID box moves the focus one control on, to the password box.
      EXPECT_EQ(QApplication::focusWidget(), w->PW) << "one step on, not two";
    }
  }
}

// The real boxes, with the login window never activated (X11 without a
// window manager): closing a failure box must not end the run.
TEST_F(LoginTest, ClosingAFailureBoxNeverEndsTheProgram) {
  // Real message boxes are shown instead of recorded ones; BoxCloser closes each one and notes its
  // parent.
  InstallMessageBoxes();
  struct Row {
    const char* name;
    const char* record;  // the saved login record
    bool automatic;
  };
  // The first row fails at the first activation, through an automatic login with an empty ID; the
  // second row fails on a wrong password after an empty record.
  for (const Row& r : {Row{"automatic login with an empty ID", "False◈True◈◈", true},
                       Row{"plain failure", "", false}}) {
    SCOPED_TRACE(r.name);
    DestroyAllForms();
    StoreRecord(QString::fromUtf8(r.record));
    test::BoxCloser closer;
    QPointer<LoginWindow> w;
    bool loginActive = false;
    // QuitsAskedDuring counts the quit requests made while the lambda runs, including the closing
    // of each box.
    const int quits = test::QuitsAskedDuring([&] {
      w = &LoginForm();
      w->m_FirstActivated = true;
      w->Form_Activate();
      // The window is checked before use, as a failure could have deleted it.
      if (!r.automatic && w) {
        Type(*w, QStringLiteral("demo"), QStringLiteral("wrong"));
        w->lblLogin_Click();
      }
      loginActive = w && w->isActiveWindow();
    });

    EXPECT_EQ(quits, 0) << "closing the box asked the program to quit";
    EXPECT_FALSE(loginActive);
    ASSERT_TRUE(w);
    // One box per row, and its parent must be the login window.
    ASSERT_EQ(closer.parents.size(), 1u);
    EXPECT_EQ(closer.parents[0], w.data()) << "the login window owns its box";
    EXPECT_EQ(w->FailCount(), 1);
    EXPECT_TRUE(ended_.empty());
    // Still usable: the right password now logs in.
    EXPECT_TRUE(w->LoginAvailable());
    EXPECT_TRUE(w->ID->isEnabled());
    // The same window, without being reopened, must accept the right password.
    Type(*w, QStringLiteral("demo"), QStringLiteral("demo1234"));
    w->lblLogin_Click();
    EXPECT_TRUE(MainFormLoaded());
  }
}

// A settings file with a damaged line: the login saves its record all the
// same and keeps what could be read of the old file.
TEST_F(LoginTest, TheRecordIsSavedOverADamagedSettingsFile) {
  // The per-user folder must exist before the settings file is written inside it.
  ASSERT_TRUE(EnsureUserConfigFolder());
  {
    QFile f(UserSettingsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The last line is a section header that is never closed; the earlier lines are still
    // readable.
    f.write("[Login]\nA=old\nB=keep\n[broken\n");
  }
  LoginWindow& w = Open();
  // The automatic box's click handler is run and then its value is set on, so the record is saved
  // with both flags true.
  w.chkLoadValue_Click(1);
  w.chkLoadValue[1]->setValue(true);
  Type(w, QStringLiteral("demo"), QStringLiteral("demo1234"));
  w.lblLogin_Click();
  ASSERT_TRUE(MainFormLoaded());
  EXPECT_EQ(ReadSavedLogin(),
            (QStringList{QStringLiteral("True"), QStringLiteral("True"), QStringLiteral("demo"), QStringLiteral("demo1234")}));
  // B from the damaged file is carried into the rewritten file.
  EXPECT_EQ(ReadUserSetting(QStringLiteral("Login"), QStringLiteral("B")), QStringLiteral("keep"));
  // A damaged file is not treated as an error: no frmLogin error line is logged.
  EXPECT_TRUE(LogLines().filter(QStringLiteral("e)frmLogin")).isEmpty());
}

// A per-user folder that is not the user's own (made by a run as another
// user), or a file in its place: the login goes on, and the record that
// could not be saved is logged with its error and the file.
TEST_F(LoginTest, ARecordThatCannotBeSavedIsLoggedAndTheLoginGoesOn) {
  // Each case turns the per-user folder into something that cannot be written, and names the error
  // line the login must log.
  struct Case {
    const char* what;
    std::function<bool()> spoil;  // false: cannot be set up here
    QString line;
  };
  const QString file = UserSettingsFile();
  const std::vector<Case> cases{
      {"another user's folder",
       [] {
         // Taking the folder away from the running user needs root; without it the case reports
         // that it cannot be set up, and the loop skips it.
         return geteuid() == 0 && EnsureUserConfigFolder() &&
                chown(QFile::encodeName(UserConfigFolder()).constData(), 65534, 65534) == 0;
       },
       QStringLiteral("e)frmLogin->lblLogin_Click[Erl:=10, Eno:=70]\r\n   Permission denied: ") + file},
      {"a file in the folder's place",
       [] {
         // The parent is made first, so a plain file can take the folder's path.
         QDir().mkpath(QFileInfo(UserConfigFolder()).absolutePath());
         QFile f(UserConfigFolder());
         return f.open(QIODevice::WriteOnly);
       },
       QStringLiteral("e)frmLogin->lblLogin_Click[Erl:=10, Eno:=75]\r\n   Path/File access error: ") + file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder and a file in its place are both removed, and so is today's log, so each case
    // starts clean and its log holds only its own lines.
    QDir(UserConfigFolder()).removeRecursively();
    QFile::remove(UserConfigFolder());
    QFile::remove(ProgramFile(DailyLogName(clock_.now.date(), QString())));
    // A case that cannot be set up is printed and skipped instead of failing.
    if (!c.spoil()) {
      std::cout << "not run without root: " << c.what << "\n";
      continue;
    }
    LoginWindow& w = Open();
    Type(w, QStringLiteral("demo"), QStringLiteral("demo1234"));
    w.lblLogin_Click();
    // The main window opens even though the record could not be saved.
    EXPECT_TRUE(MainFormLoaded());
    EXPECT_TRUE(LogText().contains(c.line)) << LogText().toStdString();
    // The error is logged exactly once.
    EXPECT_EQ(LogLines().filter(QStringLiteral("e)frmLogin")).size(), 1);
    DestroyAllForms();
  }
  // The second case leaves a file at the folder's path; it is removed here.
  QFile::remove(UserConfigFolder());
}

// A file of the per-user folder that cannot be used: a FIFO (opening it to
// read waits for a writer) or a settings file that may be written but not
// read. The login goes on at once; a settings file that could not be read
// is not replaced (every other key would be lost), and that is logged.
TEST_F(LoginTest, AFileOfThePerUserFolderThatCannotBeUsedHoldsNothingUp) {
  // Which file is spoiled: the settings file as a FIFO, the protection key as a FIFO, or the
  // settings file made write-only.
  enum class Spoil { SettingsFifo, KeyFifo, SettingsWriteOnly };
  struct Row {
    const char* what;
    Spoil spoil;
    // An empty line means no error line may be logged for this row.
    QString line;  // the error line of the refused write, "" for none
    QString record;  // the record stored afterwards, when one is
  };
  const QString file = UserSettingsFile();
  // Content written to the write-only file, compared byte for byte afterwards to show the file was
  // not replaced.
  const QByteArray kept = "[Other]\nx=1\n[Login]\nA=old\n";
  const Row rows[] = {
      {"settings.ini a FIFO", Spoil::SettingsFifo,
       QStringLiteral("e)frmLogin->lblLogin_Click[Erl:=10, Eno:=75]\r\n   Path/File access error: ") + file, {}},
      {"protect.key a FIFO", Spoil::KeyFifo, {}, QStringLiteral("True◈False◈demo◈")},
      {"settings.ini that may be written but not read", Spoil::SettingsWriteOnly,
       QStringLiteral("e)frmLogin->lblLogin_Click[Erl:=10, Eno:=70]\r\n   Permission denied: ") + file, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DestroyAllForms();
    QDir(UserConfigFolder()).removeRecursively();
    QFile::remove(ProgramFile(DailyLogName(clock_.now.date(), QString())));
    ASSERT_TRUE(EnsureUserConfigFolder());
    std::unique_ptr<test::FifoRelease> fifo;
    // FifoRelease puts a FIFO at the given path, so a read of that path has no regular file behind
    // it.
    if (r.spoil == Spoil::SettingsFifo) fifo = std::make_unique<test::FifoRelease>(QStringList{file});
    if (r.spoil == Spoil::KeyFifo) fifo = std::make_unique<test::FifoRelease>(QStringList{ProtectionKeyFile()});
    if (r.spoil == Spoil::SettingsWriteOnly) {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(kept);
      f.close();
      // Mode 0200 allows the owner to write but not to read.
      ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0200), 0);
    }
    if (fifo) {
      // A FIFO that could not be made would make the row meaningless, so the row stops here.
      ASSERT_TRUE(fifo->ok());
    }
    {
      // Emplaced only for the write-only row, so that the 0200 mode takes effect for the login
      // that follows; it goes out of scope at the closing brace.
      std::optional<test::FileModesBind> bind;
      if (r.spoil == Spoil::SettingsWriteOnly) bind.emplace();
      LoginWindow& w = Open();
      Type(w, QStringLiteral("demo"), QStringLiteral("demo1234"));
      w.chkLoadValue[0]->setValue(true);
      w.lblLogin_Click();
    }
    if (fifo) {
      // released() true would mean the login had waited on the FIFO; the message then gives the
      // time it waited.
      EXPECT_FALSE(fifo->released()) << "the login waited on the FIFO for " << fifo->elapsed() << " ms";
    }
    // The helper is dropped before the checks, removing the FIFO.
    fifo.reset();
    EXPECT_TRUE(MainFormLoaded());
    const QStringList errors = LogLines().filter(QStringLiteral("e)frmLogin"));
    // The key-FIFO row expects no error line; the other two rows expect exactly the one named.
    if (r.line.isEmpty()) {
      EXPECT_TRUE(errors.isEmpty()) << LogText().toStdString();
    } else {
      EXPECT_TRUE(LogText().contains(r.line)) << LogText().toStdString();
      EXPECT_EQ(errors.size(), 1);
    }
    if (r.spoil == Spoil::SettingsWriteOnly) {
      // Read access is given back so that the kept bytes can be compared.
      ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
      EXPECT_EQ(FileBytes(QStringLiteral("user/fsPelvo/settings.ini")), kept) << "the file is kept as it was";
    }
    if (!r.record.isEmpty()) {
      // With the key unusable, the record is saved with an empty password field.
      EXPECT_EQ(StoredRecord(), r.record) << "saved without the password";
    }
  }
}

// Whatever the umask when a login is saved, the per-user folder is made
// 0700 and its files 0600, so that later starts, under any umask, read the
// record and save the next one; a per-user folder of ours whose owner bits
// are short (left under such a umask) is repaired when the login is saved.
// Bound by file modes, as a user who is not root.
TEST_F(LoginTest, UnderAnyUmaskTheSavedLoginIsReadAndSavedAgainLater) {
  struct Row {
    const char* what;
    mode_t mask;
    // Mode of a per-user folder made before the login, or -1 when none is made.
    int left;  // the mode of a per-user folder left there, -1: none
  };
  const Row rows[] = {
      {"umask 0177", 0177, -1},
      {"umask 0377", 0377, -1},
      {"umask 0777", 0777, -1},
      {"a per-user folder of mode 0600 left", 022, 0600},
      {"a per-user folder of mode 0000 left", 022, 0},
  };
  // Gives the permission bits of path, or -1 when stat fails.
  const auto modeOf = [](const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  };
  // Each login starts with no forms and remember on; only the automatic flag varies.
  const auto logIn = [&](bool automatic) {
    DestroyAllForms();
    LoginWindow& w = Open();
    Type(w, QStringLiteral("demo"), QStringLiteral("demo1234"));
    w.chkLoadValue[0]->setValue(true);
    w.chkLoadValue[1]->setValue(automatic);
    w.lblLogin_Click();
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    QFile::remove(ProgramFile(DailyLogName(clock_.now.date(), QString())));
    // The whole user folder is removed, so every row makes its per-user folder anew or starts from
    // the one it leaves behind itself.
    ASSERT_TRUE(QDir(PathOf(QStringLiteral("user"))).removeRecursively());
    if (r.left >= 0) {
      ASSERT_TRUE(QDir().mkpath(UserConfigFolder()));
      // A folder left with 0600 lacks its search bit; one left with 0000 lacks every bit.
      ASSERT_EQ(::chmod(QFile::encodeName(UserConfigFolder()).constData(), mode_t(r.left)), 0);
    }
    // The modes must bind even for root, or a folder of mode 0000 would still be usable.
    test::FileModesBind bind;
    // Under umask 0777, for example, a file created with 0666 would get mode 0666 & ~0777 = 0, so
    // the modes checked below must be set by the login itself.
    const mode_t kept = ::umask(r.mask);
    logIn(false);
    ::umask(kept);
    EXPECT_TRUE(MainFormLoaded());
    // Folder 0700 and both files 0600, whatever mask the row used and whatever folder it left.
    EXPECT_EQ(modeOf(UserConfigFolder()), 0700);
    EXPECT_EQ(modeOf(UserSettingsFile()), 0600);
    EXPECT_EQ(modeOf(ProtectionKeyFile()), 0600);
    // A later start, under umask 022: the record is read whole, password
    // and all, and the next one saved.
    EXPECT_EQ(ReadSavedLogin(), (QStringList{QStringLiteral("True"), QStringLiteral("False"), QStringLiteral("demo"),
                                             QStringLiteral("demo1234")}));
    // The second login turns automatic on; the record must be saved again and start with both
    // flags true and the ID.
    logIn(true);
    EXPECT_TRUE(StoredRecord().startsWith(QStringLiteral("True◈True◈demo◈"))) << StoredRecord().toStdString();
    EXPECT_TRUE(LogLines().filter(QStringLiteral("e)frmLogin")).isEmpty()) << LogText().toStdString();
  }
}

// The CA file that install.ini names is read by the kiosk, never waited
// on: one that is no readable regular file refuses the login before any
// request, with its own log line, and no http attempt follows (a TLS
// verdict, not an outage).
TEST_F(LoginTest, ACaFileThatCannotBeUsedRefusesTheLoginAtOnce) {
  // Ways the CA file can be unusable; the cast of each value gives the row its own file name.
  enum class Ca { Fifo, Folder, Unreadable, Missing, Empty, OverCap };
  struct Row {
    const char* what;
    Ca ca;
    const char* reason;
  };
  const Row rows[] = {
      {"a FIFO", Ca::Fifo, "일반 파일이 아님"},     {"a folder", Ca::Folder, "일반 파일이 아님"},
      {"unreadable", Ca::Unreadable, "Permission denied"}, {"missing", Ca::Missing, "No such file or directory"},
      {"empty", Ca::Empty, "빈 파일"},
      // The store's CA first: a bundle cut at the cap would still verify.
      {"over 4 MB", Ca::OverCap, "4194304 바이트보다 큼"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DestroyAllForms();
    service_->ClearRequests();
    boxes_.boxes.clear();
    QFile::remove(PathOf(DailyLogName(clock_.now.date(), QStringLiteral("_WinHttp"))));
    // For example, Ca::Empty (value 4) gives ca-4.pem.
    const QString ca = PathOf(QStringLiteral("ca-%1.pem").arg(int(r.ca)));
    std::unique_ptr<test::FifoRelease> fifo;
    if (r.ca == Ca::Fifo) {
      fifo = std::make_unique<test::FifoRelease>(QStringList{ca});
      ASSERT_TRUE(fifo->ok());
    }
    if (r.ca == Ca::Folder) {
      ASSERT_TRUE(QDir().mkdir(ca));
    }
    // A copy of the real CA made write-only, so the only problem is that it cannot be read.
    if (r.ca == Ca::Unreadable) {
      ASSERT_TRUE(QFile::copy(Pki().caFile, ca));
      ASSERT_EQ(::chmod(QFile::encodeName(ca).constData(), 0200), 0);
    }
    // The file name alone is passed, which is relative to the folder that PathOf also uses.
    if (r.ca == Ca::Empty) WriteFileBytes(QFileInfo(ca).fileName(), QByteArray());
    if (r.ca == Ca::OverCap) {
      QFile store(Pki().caFile);
      ASSERT_TRUE(store.open(QIODevice::ReadOnly));
      QByteArray bundle = store.readAll();
      while (bundle.size() <= (4 << 20)) bundle += "# text between certificates is skipped\n";
      WriteFileBytes(QFileInfo(ca).fileName(), bundle);
    }
    // Fallback is allowed, which shows that the CA refusal, not the setting, keeps the http
    // attempt from happening.
    Install(service_->HttpsBaseUrl(), service_->HttpBaseUrl(), ca, QStringLiteral("1"));
    {
      std::optional<test::FileModesBind> bind;
      // Needed only for the unreadable row, so its 0200 mode takes effect.
      if (r.ca == Ca::Unreadable) bind.emplace();
      LoginWindow& w = Open();
      Type(w, QStringLiteral("demo"), QStringLiteral("demo1234"));
      w.lblLogin_Click();
      EXPECT_EQ(w.FailCount(), 1);
    }
    if (fifo) {
      EXPECT_FALSE(fifo->released()) << "the login waited on the FIFO for " << fifo->elapsed() << " ms";
    }
    fifo.reset();
    EXPECT_FALSE(MainFormLoaded());
    // The refusal happens before any request, https or http, is made.
    EXPECT_TRUE(service_->Requests().empty()) << Paths().join(u' ').toStdString();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, QStringLiteral("로그인에 실패했습니다."));
    // The expected reason names the install.ini key, the file and the row's reason; it appears in
    // two log lines.
    const QString why = QStringLiteral("CA 파일을 쓸 수 없음 (install.ini [Server] CaFile): ") + ca + QStringLiteral(" (") +
                        QString::fromUtf8(r.reason) + u')';
    const QStringList lines = LogLines(QStringLiteral("_WinHttp"));
    EXPECT_TRUE(lines.contains(QStringLiteral("GetWinHttp ... ") + why)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("logins() ... http 재시도 안 함: 인증서 확인 실패 (") + why + u')'))
        << lines.join(u'\n').toStdString();
  }
}

TEST_F(LoginTest, ASuccessWithoutTheStoreTagsLeavesThemAsTheyWere) {
  // The login reply carries success but none of the store number or store name tags.
  service_->OverrideReply(kLogins, QStringLiteral("로그인 성공"));
  LoginWindow& w = Open();
  Type(w, QStringLiteral("demo"), QStringLiteral("demo1234"));
  w.lblLogin_Click();
  EXPECT_TRUE(MainFormLoaded());
  // The store number and name were empty before and stay empty.
  EXPECT_TRUE(G.m_StoreNo.isEmpty());
  EXPECT_TRUE(G.m_StoreName.isEmpty());
}

// The http attempt follows a blank https reply only when the installation
// allows it, and never after a certificate that does not verify.
TEST_F(LoginTest, HttpFallbackOnlyWhenAllowedAndNeverAfterABadCertificate) {
  // A bad certificate on the first of the three attempts forbids the http
  // attempt also when the last attempt failed otherwise.
  enum class Https { Refused, BadCertificate, OnlySpaces, OnlyCrLf, BadCertificateThenRefused, BadCertificateThenReset };
  // Each row sets how the https login behaves, whether fallback is allowed, whether an http login
  // is expected, and the refusal line to find.
  struct Row {
    const char* name;
    Https https;
    const char* allow;
    bool httpTried;
    const char* refusal;  // the log line when the http attempt is refused
  };
  // Of the blank replies, only spaces lead to the http attempt; a reply of CR LF alone does not
  // count as blank, and the login neither falls back nor opens the main window.
  const std::vector<Row> rows{
      {"refused, allowed", Https::Refused, "1", true, nullptr},
      {"refused, not allowed", Https::Refused, "0", false, "logins() ... http 재시도 안 함: AllowHttpFallback 꺼짐"},
      {"bad certificate, allowed", Https::BadCertificate, "1", false, "logins() ... http 재시도 안 함: 인증서 확인 실패"},
      {"spaces, allowed", Https::OnlySpaces, "1", true, nullptr},
      {"CR LF is no blank reply", Https::OnlyCrLf, "1", false, nullptr},
      {"bad certificate, then refused", Https::BadCertificateThenRefused, "1", false,
       "logins() ... http 재시도 안 함: 인증서 확인 실패"},
      {"bad certificate, then reset", Https::BadCertificateThenReset, "1", false,
       "logins() ... http 재시도 안 함: 인증서 확인 실패"},
  };
  // Signed by the right CA for another host name.
  store::ServiceOptions wrongHostOptions;
  wrongHostOptions.certFile = Pki().wrongHostCert;
  wrongHostOptions.keyFile = Pki().wrongHostKey;
  // Serves the store's data under the wrong host name; it is started once and reused by both relay
  // rows.
  store::StoreService wrongHost(service_->Data(), wrongHostOptions);
  ASSERT_TRUE(wrongHost.Start());
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DestroyAllForms();
    // Requests, faults and the _WinHttp log are reset, so each row sees only its own attempts.
    service_->ClearRequests();
    service_->ClearFaults();
    QFile::remove(PathOf(DailyLogName(clock_.now.date(), QStringLiteral("_WinHttp"))));
    QString https = service_->HttpsBaseUrl(), ca = Pki().caFile;
    // Nothing listens at this https port, so the connection is refused.
    if (r.https == Https::Refused) https = RefusedHttpsBase();
    // The client trusts another CA, so the store's own certificate fails to verify.
    if (r.https == Https::BadCertificate) ca = Pki().otherCaFile;
    // The override reply is set for the login path only.
    if (r.https == Https::OnlySpaces) service_->OverrideReply(kLogins, QStringLiteral("   "), 200, 1);
    if (r.https == Https::OnlyCrLf) service_->OverrideReply(kLogins, QStringLiteral("\r\n"), 200, 1);
    // The first connection reaches the wrong host's certificate; the next
    // two are refused, or reset while the store takes its time.
    std::unique_ptr<test::RawPeer> peer;
    if (r.https == Https::BadCertificateThenRefused)
      peer = std::make_unique<test::RawPeer>(std::vector{test::RawPeer::Relay(wrongHost.HttpsPort())}, 1);
    if (r.https == Https::BadCertificateThenReset) {
      peer = std::make_unique<test::RawPeer>(std::vector{test::RawPeer::Relay(wrongHost.HttpsPort()),
                                                         test::RawPeer::Relay(service_->HttpsPort(), 500)});
      service_->Stall(kLogins, 3000, 2);
    }
    // The row's https URL then points at the relay instead of the store.
    if (peer) {
      ASSERT_TRUE(peer->Start());
      https = peer->Url(QStringLiteral("https"));
    }
    // Written per row, because the https URL, the CA and the fallback setting differ from row to
    // row.
    Install(https, service_->HttpBaseUrl(), ca, QString::fromLatin1(r.allow));

    LoginWindow& w = Open();
    Type(w, QStringLiteral("demo"), QStringLiteral("demo1234"));
    w.lblLogin_Click();

    int httpLogins = 0;
    // Counts the login requests that were made over http.
    for (const auto& req : service_->RequestsFor(kLogins)) httpLogins += req.scheme == u"http";
    EXPECT_EQ(httpLogins, r.httpTried ? 1 : 0);
    // The main window opens only when the http attempt is made and succeeds.
    EXPECT_EQ(MainFormLoaded(), r.httpTried);
    if (r.httpTried) {
      // After a fallback the run uses the http base URL for every request that follows.
      EXPECT_EQ(G.m_BaseURL, service_->HttpBaseUrl()) << "the form used last serves the run";
      EXPECT_TRUE(service_->RequestsFor(QStringLiteral("/program/waitloading.php")).at(0).scheme == u"http");
    } else {
      EXPECT_EQ(w.FailCount(), 1);
    }
    if (peer) {
      // Three https attempts are made before the login gives up on https.
      EXPECT_EQ(LastHttpOutcome().attempts, 3);
    }
    const QStringList lines = LogLines(QStringLiteral("_WinHttp"));
    bool refused = false;
    // Checked by prefix, because the certificate refusal may carry a reason after the text shown.
    for (const QString& l : lines) refused = refused || (r.refusal && l.startsWith(QString::fromUtf8(r.refusal)));
    // The refusal line appears when a row names one and is absent otherwise.
    EXPECT_EQ(refused, r.refusal != nullptr);
    // Boxes are cleared at the end of the row, as the first row starts with none.
    boxes_.boxes.clear();
  }
}

TEST_F(LoginTest, TheWaitingPictureLiesOverTheMiddleOfTheWindow) {
  CopySkins();
  // A remembered login fills the boxes, so the picture lies over a filled-in window.
  StoreRecord(QStringLiteral("True◈False◈demo◈demo1234"));
  LoginWindow& w = Open();
  // The waiting picture is shown only while the screenshot is taken, then hidden again.
  w.picWait->show();
  SaveScreenshot(w, QStringLiteral("login-waiting"));
  w.picWait->hide();
}

}  // namespace
}  // namespace kiosk
