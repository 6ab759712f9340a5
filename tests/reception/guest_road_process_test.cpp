// The guest's road through the kiosk program itself, on a virtual X server,
// tapped as a person taps (the X server's test extension), against a store
// whose web service answers its polls slowly, with the reception ticket
// read from a pseudo-terminal printer.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <optional>

#include "common/ini.h"
#include "common/installation.h"
#include "common/store_pages.h"
#include "main_window/main_layout.h"
#include "platform/codepage.h"
#include "platform/user_settings.h"
#include "startup/saved_login.h"
#include "store_service.h"
#include "support/pty_pair.h"
#include "support/virtual_display.h"
#include "support/wait_until.h"
#include "support/window_test.h"
#include "support/x_client.h"

namespace kiosk {
namespace {

QString S(const char* t) { return QString::fromUtf8(t); }
const QString kWaitLoad = QString::fromUtf16(페이지::WaitLoad);
const QString kSwitches = QString::fromUtf16(페이지::waitloading);
const QString kRegister = QString::fromUtf16(페이지::QuandrelP);

// The store's reception settings and waiting figures, the same at every
// poll: no party size is asked, no pre-order.
const QString kWaitLoadReply =
    S("count[3]count\r\ntime[15분]time\r\nwaitnotpersonuseYN[Y]waitnotpersonuseYN\r\nWaitMenu[N]WaitMenu\r\n");

class GuestRoadProcessTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (!test::VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is missing (Debian package xvfb)";
    const QString exe = PathOf(S("kiosk"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KIOSK_EXE), exe));
    ASSERT_TRUE(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    CopySkins();
    ASSERT_TRUE(printer_.ok());
    WriteFileBytes(S("Dovrane.cfg"),
                   ToAnsi(S("[Set]\r\nScreenSize=0\r\nprn0_name=접수\r\nprn0_port=COM1\r\nprn_conn_speed=9600\r\n"
                            "예상대기시간출력=1\r\n")));
    const QString ca = PathOf(S("pki"));
    QDir().mkpath(ca);
    const auto pki = store::MakeTestPki(ca);
    ASSERT_TRUE(pki);
    QString error;
    auto data = store::LoadStoreData(store::DemoStoreDataFile(), &error);
    ASSERT_TRUE(data) << error.toStdString();
    service_ = std::make_unique<store::StoreService>(*data, store::ServiceOptions{0, 0, pki->serverCert, pki->serverKey});
    ASSERT_TRUE(service_->Start());
    // A busy shared host: the polls take seconds, the registration does not
    // (and takes the same number again, so that two guests can compare).
    store::Fault slowFigures;
    slowFigures.stallMs = 1500;
    slowFigures.body = kWaitLoadReply.toUtf8();
    service_->SetFault(kWaitLoad, slowFigures);
    service_->Stall(kSwitches, 3000);
    service_->OverrideReply(kRegister, S("성공"));
    const QString s = QString::fromUtf16(설치키::서버);
    WriteIni(s, QString::fromUtf16(설치키::BaseUrl), service_->HttpsBaseUrl(), InstallationFile());
    WriteIni(s, QString::fromUtf16(설치키::CaFile), pki->caFile, InstallationFile());
    WriteIni(QString::fromUtf16(설치키::직렬), S("COM1"), printer_.path(), InstallationFile());
    SetUserConfigFolder(PathOf(S("user/fsPelvo")));
    ASSERT_TRUE(WriteSavedLogin(BuildSavedLogin(true, true, data->id, data->password)));
  }
  void TearDown() override {
    Stop();
    if (service_) service_->Stop();
    WindowTest::TearDown();
  }

  void Start(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(S("QT_QPA_PLATFORM"), S("xcb"));
    env.insert(S("DISPLAY"), display);
    env.insert(S("XDG_CONFIG_HOME"), PathOf(S("user")));
    env.insert(S("XDG_RUNTIME_DIR"), Folder());
    env.insert(S("ASAN_OPTIONS"), S("detect_leaks=0"));
    kiosk_.setProcessEnvironment(env);
    kiosk_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    kiosk_.setWorkingDirectory(Folder());
    kiosk_.start(PathOf(S("kiosk")), {});
    ASSERT_TRUE(test::WaitUntilStarted(kiosk_, S("the kiosk")));
  }
  void Stop() {
    if (kiosk_.state() == QProcess::NotRunning) return;
    kiosk_.kill();
    kiosk_.waitForFinished(5000);
  }

  // What the program logged today, for failure messages.
  std::string Logs() const {
    QString all;
    for (const QString& name : QDir(Folder()).entryList({S("*.log")}, QDir::Files)) {
      QFile f(PathOf(name));
      if (f.open(QIODevice::ReadOnly)) all += name + S(":\n") + FromAnsi(f.readAll()) + S("\n");
    }
    return all.toStdString();
  }

  // The main window once it is on the screen.
  std::optional<test::XClient::TopWindow> MainWindowOn(test::XClient& x) {
    std::optional<test::XClient::TopWindow> main;
    EXPECT_TRUE(test::WaitUntil(S("the kiosk's main window"), [&] {
      for (const auto& w : x.Windows())
        if (w.pid == kiosk_.processId() && w.width == 1024 && w.height == 768) return (main = w).has_value();
      return false;
    }, [&] { return kiosk_.state() != QProcess::Running; }));
    return main;
  }

  // A tap at the centre of a control placed at geo on screen `screen` of
  // the 1024 x 768 layout.
  void TapOn(test::XClient& x, const test::XClient::TopWindow& main, int screen, const Geo& geo) {
    const Geo& frame = Layout1024x768().picFrame[size_t(screen)];
    const int centreX = int(frame.left + geo.left + geo.width / 2), centreY = int(frame.top + geo.top + geo.height / 2);
    EXPECT_TRUE(x.Tap(main.x + centreX, main.y + centreY));
    QThread::msleep(50);
  }
  void TypeNumber(test::XClient& x, const test::XClient::TopWindow& main) {
    TapOn(x, main, 0, Layout1024x768().BTN0);
    for (const char digit : {'1', '2', '3', '4', '5', '6', '7', '8'})
      TapOn(x, main, 1, KeyGeo(Layout1024x768(), digit - '0'));
  }
  void TapSubmit(test::XClient& x, const test::XClient::TopWindow& main) {
    TapOn(x, main, 1, KeyGeo(Layout1024x768(), 13));
  }

  // The reception ticket as the printer received it, once its cut has come.
  QByteArray Ticket() {
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (!got.contains("\x1bi") && t.elapsed() < 60000 && kiosk_.state() == QProcess::Running) {
      got += printer_.ReadAvailable();
      QThread::msleep(50);
    }
    return got;
  }

  testing::AssertionResult WaitFor(const std::function<bool()>& done) {
    return test::WaitUntil(S("the store's requests"), done, [&] { return kiosk_.state() != QProcess::Running; });
  }

  // The paths the store was asked for, in order.
  QStringList Paths() const {
    QStringList paths;
    for (const store::ReceivedRequest& r : service_->Requests()) paths << r.path;
    return paths;
  }

  test::PtyPair printer_;
  std::unique_ptr<store::StoreService> service_;
  QProcess kiosk_;
};

// A submit tapped while the 15-second refresh waits for the store's slow
// polls is handled where the refresh lets pending taps through, after it has
// blanked the waiting figures for its request: the ticket is the one a
// guest gets who taps outside the refresh.
TEST_F(GuestRoadProcessTest, ASubmitTappedDuringTheRefreshPrintsTheTicketOfOneTappedOutsideIt) {
  test::VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  test::XClient x(display.Name().toStdString());
  ASSERT_TRUE(x.ok());

  // Outside: the road at once, well before the first refresh (15 s after the
  // window shows).
  Start(display.Name());
  auto main = MainWindowOn(x);
  ASSERT_TRUE(main) << kiosk_.readAllStandardError().toStdString() << Logs();
  TypeNumber(x, *main);
  TapSubmit(x, *main);
  const QByteArray outside = Ticket();
  ASSERT_TRUE(outside.contains("\x1bi")) << "no ticket";
  ASSERT_EQ(service_->RequestsFor(kSwitches).size(), 1u) << "a refresh ran before the submit";
  EXPECT_TRUE(FromAnsi(outside).contains(S("대기시간: 약 15분"))) << FromAnsi(outside).toStdString();
  Stop();

  // Inside: the number typed, then the submit tapped while the refresh's
  // switches request (its second) waits for the store.
  service_->ClearRequests();
  printer_.ReadAvailable();
  Start(display.Name());
  main = MainWindowOn(x);
  ASSERT_TRUE(main) << kiosk_.readAllStandardError().toStdString() << Logs();
  TypeNumber(x, *main);
  // The login's own switches request, then the refresh's.
  ASSERT_TRUE(WaitFor([&] { return service_->RequestsFor(kSwitches).size() >= 2; })) << "no refresh";
  TapSubmit(x, *main);
  const QByteArray inside = Ticket();
  ASSERT_TRUE(inside.contains("\x1bi")) << "no ticket";
  const QStringList paths = Paths();
  const qsizetype registered = paths.indexOf(kRegister);
  ASSERT_GT(registered, 0);
  EXPECT_EQ(paths[registered - 1], kSwitches) << "the submit did not run inside the refresh";
  EXPECT_EQ(FromAnsi(inside).toStdString(), FromAnsi(outside).toStdString());
}

}  // namespace
}  // namespace kiosk
