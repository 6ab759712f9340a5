// The guest's road through the kiosk program itself, on a virtual X server,
// tapped as a person taps (the X server's test extension), against a store
// whose web service answers its polls slowly, with the reception ticket
// read from a pseudo-terminal printer.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <algorithm>
#include <optional>

#include "common/ini.h"
#include "common/installation.h"
#include "common/store_pages.h"
#include "main_window/main_layout.h"
#include "menu/item_dialog_layout.h"
#include "menu/picker_layout.h"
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
const QString kPickerCatalogue = QString::fromUtf16(페이지::menuloading3);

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

  // Today's general log.
  QString ProgramLog() const {
    QFile f(PathOf(QDate::currentDate().toString(S("yyMMdd")) + S(".log")));
    return f.open(QIODevice::ReadOnly) ? FromAnsi(f.readAll()) : QString();
  }

  // The main window once it is on the screen.
  std::optional<test::XClient::TopWindow> MainWindowOn(test::XClient& x, int width = 1024, int height = 768) {
    std::optional<test::XClient::TopWindow> main;
    EXPECT_TRUE(test::WaitUntil(S("the kiosk's %1 x %2 window").arg(width).arg(height), [&] {
      for (const auto& w : x.Windows())
        if (w.pid == kiosk_.processId() && w.width == width && w.height == height) return (main = w).has_value();
      return false;
    }, [&] { return kiosk_.state() != QProcess::Running; }));
    return main;
  }
  // The kiosk's windows of a size on the screen now.
  std::vector<test::XClient::TopWindow> WindowsOf(test::XClient& x, int width, int height) {
    std::vector<test::XClient::TopWindow> found;
    for (const auto& w : x.Windows())
      if (w.pid == kiosk_.processId() && w.width == width && w.height == height) found.push_back(w);
    return found;
  }
  // Waits until `count` of them are on the screen.
  bool WaitForWindows(test::XClient& x, int width, int height, size_t count) {
    return WaitFor([&] { return WindowsOf(x, width, height).size() == count; });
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

  testing::AssertionResult WaitFor(const std::function<bool()>& done,
                                   const QString& what = S("the kiosk's windows and the store's requests")) {
    return test::WaitUntil(what, done, [&] { return kiosk_.state() != QProcess::Running; });
  }

  // The paths the store was asked for, in order.
  QStringList Paths() const {
    QStringList paths;
    for (const store::ReceivedRequest& r : service_->Requests()) paths << r.path;
    return paths;
  }

  // The 1080 x 960 layout, with the demo store's own reception (party size
  // asked, pre-order on) and its polls as slow as above; a plain menu (no
  // option groups) in the picker's first tile, and a PIN of digits.
  void Wide() {
    WriteFileBytes(S("Dovrane.cfg"),
                   ToAnsi(S("[Set]\r\nScreenSize=1\r\nprn0_name=접수\r\nprn0_port=COM1\r\nprn_conn_speed=9600\r\n")));
    // The store's own pages, the registration's too (it keeps them).
    service_->ClearFaults();
    store::Fault slowFigures;
    slowFigures.stallMs = 1500;
    service_->SetFault(kWaitLoad, slowFigures);
    service_->Stall(kSwitches, 3000);
    service_->UpdateData([](store::StoreData& d) {
      std::stable_partition(d.menus.begin(), d.menus.end(), [](const store::MenuItem& m) { return m.num == S("105"); });
      d.password = S("4321");
    });
    ASSERT_TRUE(WriteSavedLogin(BuildSavedLogin(true, true, service_->Data().id, S("4321"))));
  }
  // A tap at the centre of g inside screen `screen` of the 1080 x 960 layout,
  // or (screen -1) inside the window's own area.
  void TapWide(test::XClient& x, const test::XClient::TopWindow& main, int screen, const Geo& g) {
    const Geo frame = screen < 0 ? Geo{} : Layout1080x960().picFrame[size_t(screen)];
    EXPECT_TRUE(x.Tap(main.x + int(frame.left + g.left + g.width / 2), main.y + int(frame.top + g.top + g.height / 2)));
    QThread::msleep(50);
  }
  // The guest's start, number and menu key; in the picker the first tile's
  // plain dialog adds one, and 선택완료 hands the cart back: the party-size
  // screen with the order panel. The picker covers the main window.
  void OrderOne(test::XClient& x, const test::XClient::TopWindow& main, const char* digits = "12345678") {
    const MainLayout& l = Layout1080x960();
    const PickerLayout& p = WidePickerLayout();
    const size_t catalogues = service_->RequestsFor(kPickerCatalogue).size();
    TapWide(x, main, 0, l.BTN0);
    for (const char* d = digits; *d; ++d) TapWide(x, main, 1, KeyGeo(l, *d - '0'));
    TapWide(x, main, 1, KeyGeo(l, 14));
    ASSERT_TRUE(WaitForWindows(x, 1080, 960, 2)) << "no picker";
    ASSERT_TRUE(WaitFor([&] { return service_->RequestsFor(kPickerCatalogue).size() > catalogues; }));
    const Geo tile{double(p.firstTile.x()), double(p.firstTile.y()), double(kTileWidth), double(kTileHeight)};
    // The tiles are filled a moment after the catalogue's reply: tapped
    // again until the dialog opens.
    bool dialog = false;
    for (int i = 0; i < 20 && !dialog; ++i) {
      TapWide(x, main, -1, tile);
      QElapsedTimer t;
      t.start();
      while (!(dialog = !WindowsOf(x, 645, 596).empty()) && t.elapsed() < 3000) QThread::msleep(20);
    }
    ASSERT_TRUE(dialog) << "no item dialog";
    const test::XClient::TopWindow d = WindowsOf(x, 645, 596)[0];
    const item_layout::Box& add = item_layout::plain::add;
    TapWide(x, d, -1, Geo{double(add.left), double(add.top), double(add.width), double(add.height)});
    ASSERT_TRUE(WaitForWindows(x, 645, 596, 0)) << "the dialog did not close";
    const QRect done = p.commands[7];
    TapWide(x, main, -1, Geo{double(done.x()), double(done.y()), double(done.width()), double(done.height())});
    ASSERT_TRUE(WaitForWindows(x, 1080, 960, 1)) << "the picker did not close";
  }
  // The party-size screen's adults "+" (the demo store asks adults and children).
  Geo AdultsPlus() const {
    const MainLayout& l = Layout1080x960();
    const Geo& b = l.CMD3[10];
    return Geo{l.counterPanel.left + b.left, l.counterPanel.top + b.top, b.width, b.height};
  }
  Geo MenuButton() const {
    const MainLayout& l = Layout1080x960();
    return Geo{l.picFrameMenu.left + l.lbl메뉴추가.left, l.picFrameMenu.top + l.lbl메뉴추가.top, l.lbl메뉴추가.width,
               l.lbl메뉴추가.height};
  }
  // Waits until the 15-second refresh holds the window (its switches
  // request is at the store).
  // Until the refresh's request for `path` reaches the store (its reply
  // then holds the window).
  void WaitForTheRefresh(const QString& path = kSwitches) {
    const size_t before = service_->RequestsFor(path).size();
    ASSERT_TRUE(WaitFor([&] { return service_->RequestsFor(path).size() > before; })) << "no refresh";
  }

  test::PtyPair printer_;
  std::unique_ptr<store::StoreService> service_;
  QProcess kiosk_;
};

// A submit tapped while the 15-second refresh waits for the store's slow
// polls waits in the queue until the refresh is done (where the refresh
// shows the waiting figures blanked for its request, no tap is let in): the
// ticket is the one a guest gets who taps outside the refresh.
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
  // After the refresh's last request, the opening hours.
  EXPECT_EQ(paths[registered - 1], QString::fromUtf16(페이지::functioncheck)) << "the submit ran inside the refresh";
  EXPECT_EQ(FromAnsi(inside).toStdString(), FromAnsi(outside).toStdString());
}

// At a store whose polls take seconds, a guest on the party-size screen taps
// the order panel's menu button and then submit while the refresh holds the
// window. One tap after the other: the picker opens, and the submit falls
// under it. The guest is registered once, when they submit afterwards, with
// their own cart; the next guest's picker starts empty.
TEST_F(GuestRoadProcessTest, TheMenuButtonAndASubmitTappedWhileTheRefreshHoldsTheWindow) {
  test::VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  test::XClient x(display.Name().toStdString());
  ASSERT_TRUE(x.ok());
  Wide();
  const MainLayout& l = Layout1080x960();
  Start(display.Name());
  auto main = MainWindowOn(x, 1080, 960);
  ASSERT_TRUE(main) << kiosk_.readAllStandardError().toStdString() << Logs();

  OrderOne(x, *main);
  TapWide(x, *main, 2, AdultsPlus());
  WaitForTheRefresh();
  const size_t catalogues = service_->RequestsFor(kPickerCatalogue).size();
  TapWide(x, *main, -1, MenuButton());
  QThread::msleep(600);  // two taps, not a double tap
  TapWide(x, *main, 2, l.BTN3_0);
  ASSERT_TRUE(WaitForWindows(x, 1080, 960, 2)) << "the menu button opened no picker";
  ASSERT_TRUE(WaitFor([&] { return service_->RequestsFor(kPickerCatalogue).size() > catalogues; }));
  QThread::msleep(1000);
  EXPECT_TRUE(service_->Registrations().empty()) << "the submit ran inside the menu button";
  const QRect done = WidePickerLayout().commands[7];
  TapWide(x, *main, -1, Geo{double(done.x()), double(done.y()), double(done.width()), double(done.height())});
  ASSERT_TRUE(WaitForWindows(x, 1080, 960, 1)) << "the picker did not close";
  TapWide(x, *main, 2, l.BTN3_0);
  ASSERT_TRUE(WaitFor([&] { return !service_->Registrations().empty(); })) << Logs();
  ASSERT_FALSE(Ticket().isEmpty()) << "no ticket";
  const QString title = service_->Data().menus[0].Tag(S("title"));
  ASSERT_EQ(service_->Registrations().size(), 1u);
  EXPECT_EQ(service_->Registrations()[0].menu.count(title), 1) << service_->Registrations()[0].menu.toStdString();

  // The next guest, once OK has reset the window.
  const Geo ok{l.picFrame3.left + l.BTN3_1.left, l.picFrame3.top + l.BTN3_1.top, l.BTN3_1.width, l.BTN3_1.height};
  TapWide(x, *main, 3, ok);
  OrderOne(x, *main, "87654321");
  TapWide(x, *main, 2, AdultsPlus());
  TapWide(x, *main, 2, l.BTN3_0);
  ASSERT_TRUE(WaitFor([&] { return service_->Registrations().size() >= 2; })) << Logs();
  EXPECT_EQ(service_->Registrations().size(), 2u);
  EXPECT_EQ(service_->Registrations()[1].menu.count(title), 1)
      << "the next guest's cart: " << service_->Registrations()[1].menu.toStdString();
}

// Two taps on the settings corner while the refresh holds the window: the
// PIN pad opens once, and after its PIN the settings window once; the kiosk
// goes on.
TEST_F(GuestRoadProcessTest, TwoTapsOnTheSettingsCornerWhileTheRefreshHoldsTheWindow) {
  test::VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  test::XClient x(display.Name().toStdString());
  ASSERT_TRUE(x.ok());
  Wide();
  const MainLayout& l = Layout1080x960();
  Start(display.Name());
  auto main = MainWindowOn(x, 1080, 960);
  ASSERT_TRUE(main) << kiosk_.readAllStandardError().toStdString() << Logs();
  TapWide(x, *main, 0, l.BTN0);
  const Geo corner{l.picBackCMD1.left + l.lblConfig.left, l.picBackCMD1.top + l.lblConfig.top, l.lblConfig.width,
                   l.lblConfig.height};
  // Both taps wait behind the figures' request, with nothing after it that
  // lets events in before the refresh ends.
  WaitForTheRefresh(kWaitLoad);
  TapWide(x, *main, 1, corner);
  QThread::msleep(600);  // two taps, not a double tap
  TapWide(x, *main, 1, corner);
  ASSERT_TRUE(WaitForWindows(x, 1024, 768, 1)) << "no PIN pad";
  const test::XClient::TopWindow pad = WindowsOf(x, 1024, 768)[0];
  // The pad's keys 4, 3, 2, 1 and 확인 (140 x 85 each).
  for (const QPoint key : {QPoint(380, 450), QPoint(700, 350), QPoint(540, 350), QPoint(380, 350), QPoint(860, 650)}) {
    EXPECT_TRUE(x.Tap(pad.x + key.x() + 70, pad.y + key.y() + 42));
    QThread::msleep(300);
  }
  // The pad gives way to the settings window, of the same size.
  ASSERT_TRUE(WaitFor([&] {
    const auto w = WindowsOf(x, 1024, 768);
    return w.size() == 1 && w[0].id != pad.id;
  })) << "no settings window";
  const test::XClient::TopWindow settings = WindowsOf(x, 1024, 768)[0];
  EXPECT_TRUE(x.Tap(settings.x + 962 + 31, settings.y + 32));  // its close area
  ASSERT_TRUE(WaitForWindows(x, 1024, 768, 0)) << "the settings window did not close";
  QThread::msleep(2000);
  ASSERT_EQ(kiosk_.state(), QProcess::Running) << kiosk_.readAllStandardError().toStdString();
  EXPECT_TRUE(WindowsOf(x, 1024, 768).empty()) << "a second visit followed";
  EXPECT_EQ(ProgramLog().count(S("  [frm관리자인증→Form_Activate] Enter")), 1);
}

// The login button tapped again while a slow store answers the first tap:
// one login, one catalogue, and the main window.
TEST_F(GuestRoadProcessTest, TheLoginTappedTwiceAtASlowStoreLogsInOnce) {
  test::VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  test::XClient x(display.Name().toStdString());
  ASSERT_TRUE(x.ok());
  // Remembered, not automatic: the login window waits for its button.
  ASSERT_TRUE(WriteSavedLogin(BuildSavedLogin(true, false, service_->Data().id, service_->Data().password)));
  const QString logins = QString::fromUtf16(페이지::logins);
  const QString catalogue = QString::fromUtf16(페이지::categoryloading);
  service_->Stall(logins, 1500);
  Start(display.Name());
  auto login = MainWindowOn(x, 450, 515);
  ASSERT_TRUE(login) << kiosk_.readAllStandardError().toStdString() << Logs();
  // Its button takes taps once the window has filled in the saved login.
  ASSERT_TRUE(WaitFor([&] { return ProgramLog().contains(S("[frmLogin→Form_Activate] Enter")); })) << Logs();
  QThread::msleep(500);
  const QPoint button(login->x + 50 + 350 / 2, login->y + 439 + 76 / 2);
  EXPECT_TRUE(x.Tap(button.x(), button.y()));
  ASSERT_TRUE(WaitFor([&] { return !service_->RequestsFor(logins).empty(); })) << "no login request" << Logs();
  QThread::msleep(600);
  EXPECT_TRUE(x.Tap(button.x(), button.y()));
  ASSERT_TRUE(MainWindowOn(x)) << kiosk_.readAllStandardError().toStdString() << Logs();
  QThread::msleep(3000);
  ASSERT_EQ(kiosk_.state(), QProcess::Running) << kiosk_.readAllStandardError().toStdString();
  EXPECT_EQ(service_->RequestsFor(logins).size(), 1u) << Paths().join(u' ').toStdString();
  EXPECT_EQ(service_->RequestsFor(catalogue).size(), 1u) << Paths().join(u' ').toStdString();
}

}  // namespace
}  // namespace kiosk
