// The guest's whole road as a person takes it: the program's start, the
// store login, the start screen, the keypad, a pre-order through the picker
// interface, the party size and the seating question, the submit, the
// registration with the local store service over HTTPS, the ticket and the
// kitchen sheet on two pseudo-terminal printers, the completion screen and
// the reset after its countdown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <optional>

#include "common/http.h"
#include "common/ini.h"
#include "common/installation.h"
#include "common/log.h"
#include "common/reply.h"
#include "common/state.h"
#include "common/store_pages.h"
#include "main_window/frm_main.h"
#include "platform/codepage.h"
#include "platform/message_box_qt.h"
#include "printing/order_sheet.h"
#include "printing/print_sender.h"
#include "printing/reception_ticket.h"
#include "reception/guest_road.h"
#include "reception/menu_picker.h"
#include "reception/order_text.h"
#include "startup/frm_login.h"
#include "startup/main_entry.h"
#include "store_service.h"
#include "support/pty_pair.h"
#include "support/store_fixture.h"
#include "support/wait_until.h"
#include "support/window_test.h"

namespace kiosk {
namespace {

QString S(const char* t) { return QString::fromUtf8(t); }
const QString kRegister = QString::fromUtf16(페이지::QuandrelP);
const QString kCart = S("김치찌개◈1◈2◈10000◈20000◈◈맵기◈매운맛◈0◈◈추가◈공기밥◈1000◈◈◈사이다◈1◈1◈2000◈2000");
const QString kDigits = S("12345678");  // after the keypad's "010"

const store::TestPki& Pki() { return test::StoreTest::Pki(); }

class Picker final : public MenuPicker {
 public:
  QString handBack;
  void ShowModal() override {
    G.m_OrderSelected = !handBack.isEmpty();
    if (G.m_OrderSelected) G.m_OrderCart = handBack;
  }
};

class GuestRoadEndToEnd : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    QString error;
    service_ = test::StoreTest::StartDemoStore(&error);
    ASSERT_TRUE(service_) << error.toStdString();

    const QString server = QString::fromUtf16(설치키::서버);
    WriteIni(server, QString::fromUtf16(설치키::BaseUrl), service_->HttpsBaseUrl(), InstallationFile());
    WriteIni(server, QString::fromUtf16(설치키::CaFile), Pki().caFile, InstallationFile());
    for (int n = 1; n <= 2; ++n) {
      printers_[n - 1] = std::make_unique<test::PtyPair>();
      ASSERT_TRUE(printers_[n - 1]->ok());
      MapPort(n, printers_[n - 1]->path());
    }
    // The configuration file as the settings window leaves it, code page 949.
    WriteFileBytes(S("Dovrane.cfg"),
                   ToAnsi(S("[Set]\r\nScreenSize=0\r\nUseDualMonitor=0\r\nUseLogo=0\r\n"
                            "prn0_name=접수\r\nprn0_port=COM1\r\nprn1_name=주방\r\nprn1_port=COM2\r\n"
                            "prn_conn_speed=9600\r\n예상대기시간출력=1\r\n꼬리말=감사합니다!!줄바꿈!!또 오세요\r\n")));
    CopySkins();
    SetMenuPickerMaker([this](bool) {
      auto p = std::make_unique<Picker>();
      picker_ = p.get();
      return p;
    });
    picker_ = &static_cast<Picker&>(MenuPickerFor(false));
    picker_->handBack = kCart;
  }
  void TearDown() override {
    DestroyAllForms();
    SetMenuPickerMaker({});
    service_->Stop();
    SetHttpTimeouts(HttpTimeouts{});
    WindowTest::TearDown();
  }

  void MapPort(int n, const QString& path) {
    WriteIni(QString::fromUtf16(설치키::직렬), QStringLiteral("COM%1").arg(n), path, InstallationFile());
  }

  // The program's start and the store login, as staff do it.
  MainWindow& StartAndLogIn() {
    EXPECT_TRUE(Main());
    LoginWindow& login = LoginForm();
    EXPECT_TRUE(test::WaitUntilExposed(login, S("the login window")));
    QCoreApplication::processEvents();
    login.ID->setText(S("demo"));
    login.PW->setText(S("demo1234"));
    QTest::mouseClick(login.windowHandle(), Qt::LeftButton, {}, login.lblLogin->geometry().center());
    EXPECT_TRUE(MainFormLoaded());
    MainWindow& w = MainForm();
    EXPECT_TRUE(test::WaitUntilExposed(w, S("the main window")));
    QCoreApplication::processEvents();
    // The 15-second refresh runs from the first activation; the test ticks it.
    EXPECT_TRUE(w.Timer_Refresh.isActive());
    w.Timer_Refresh.stop();
    road_ = RoadOf(w);
    EXPECT_NE(road_, nullptr);
    road_->SetPrintWait([this, &w](int64_t ms) {
      waits_.push_back(ms);
      clock_.ticks += uint64_t(ms);
      for (int i = 0; i < 2; ++i) received_[i] += printers_[i]->ReadAvailable();
      if (ms != kPrintPauseMs) return;
      // The OK button stays disabled while the printing runs; the ticket
      // has left for COM1 before the pause between printers.
      okDuringPrint_ = w.BTN3[1]->isEnabled();
      atPause_[0] = received_[0];
      atPause_[1] = received_[1];
    });
    service_->ClearRequests();
    return w;
  }

  void Tap(MainWindow& w, QWidget* control) {
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, control->mapTo(&w, control->rect().center()));
  }
  bool Shown(MainWindow& w, QWidget* control) { return control->isVisibleTo(&w); }

  // Start, number, menu key with the cart, two adults and a child, the
  // seating question (apart), submit.
  void WalkTheRoad(MainWindow& w, const QString& shots = QString(), const QString& digits = kDigits) {
    auto shot = [&](const char* name) {
      if (!shots.isEmpty()) SaveScreenshot(w, shots + u'-' + S(name));
    };
    shot("1-start");
    Tap(w, w.BTN[0]);
    ASSERT_EQ(w.m_CurrentScreen, 1);
    for (QChar c : digits) Tap(w, w.BTN2[size_t(c.digitValue())]);
    shot("2-keypad");
    ASSERT_TRUE(Shown(w, w.BTN2[14]));
    Tap(w, w.BTN2[14]);
    ASSERT_EQ(w.m_CurrentScreen, 2);
    ASSERT_TRUE(Shown(w, w.picFrameMenu));
    for (int tap : {10, 10, 13}) Tap(w, w.CMD3[size_t(tap)]);
    ASSERT_FALSE(Shown(w, w.picFrame2[3]));
    Tap(w, w.CMD3[10]);  // four: the seating question
    ASSERT_TRUE(Shown(w, w.picFrame2[3]));
    Tap(w, w.opt합셕[1]);
    shot("3-party-size");
    Tap(w, w.BTN3[0]);
  }

  QString ReadCp949(const QByteArray& bytes) { return FromAnsi(bytes); }

  std::unique_ptr<store::StoreService> service_;
  std::unique_ptr<test::PtyPair> printers_[2];
  Picker* picker_ = nullptr;
  GuestRoad* road_ = nullptr;
  std::vector<int64_t> waits_;
  bool okDuringPrint_ = true;
  QByteArray received_[2], atPause_[2];
  QByteArray Received(int i) { return received_[i] += printers_[i]->ReadAvailable(); }
};

TEST_F(GuestRoadEndToEnd, RegistersPrintsCountsDownAndResets) {
  MainWindow& w = StartAndLogIn();
  ASSERT_TRUE(Shown(w, w.picFrame[0]));
  ASSERT_FALSE(Shown(w, w.picFrame[4]));
  EXPECT_EQ(w.lbl현재대기팀수[0]->caption(), S("3"));
  WalkTheRoad(w, S("guest_road"));

  // The registration, field by field.
  const std::vector<store::ReceivedRequest> sent = service_->RequestsFor(kRegister);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].scheme, S("https"));
  const auto form = store::ParseFormBody(sent[0].text, {S("personcount"), S("phone"), S("menu"), S("table"), S("name")});
  EXPECT_EQ(form.at(S("ID")), S("demo"));
  EXPECT_EQ(form.at(S("PassWord")), S("demo1234"));
  EXPECT_EQ(form.at(S("personcount")), S("<persontype>2</persontype><big>3</big><small>1</small>"));
  EXPECT_EQ(form.at(S("phone")), S("010") + kDigits);
  EXPECT_EQ(form.at(S("menu")), QibEncodeAA(XML_Order(kCart, S("◈"))));
  EXPECT_TRUE(form.at(S("menu")).contains(S("김치찌개")));
  EXPECT_EQ(form.at(S("table")), S("N"));
  EXPECT_EQ(form.at(S("name")), S(""));
  EXPECT_TRUE(sent[0].text.endsWith(S("&table=N&name=")));

  // The completion screen, with OK usable only after the printing.
  EXPECT_EQ(w.m_CurrentScreen, 3);
  EXPECT_TRUE(Shown(w, w.picFrame[3]));
  EXPECT_EQ(w.lblWaitTitle->caption(), S("접수 완료"));
  EXPECT_EQ(w.lblWaitSCM->caption(), S("접수되었습니다.\r\n순서가 되면 불러 드립니다."));
  EXPECT_EQ(w.lblCount->caption(), S("10"));
  EXPECT_EQ(std::count(waits_.begin(), waits_.end(), kPrintPauseMs), 1);
  EXPECT_FALSE(okDuringPrint_);
  EXPECT_TRUE(w.BTN3[1]->isEnabled());
  SaveScreenshot(w, S("guest_road-4-completion"));

  // The ticket on COM1, byte for byte, built from what the guest saw.
  ReceptionCaptions seen;
  seen.m_AskPartySize = true;
  seen.m_PersonTypes = 2;
  for (QString& c : seen.CMD3) c = S("0");
  seen.CMD3[11] = S("3");
  seen.CMD3[14] = S("1");
  seen.opt합셕0 = false;
  seen.lblPhone0 = S("010-1**4-5678");
  seen.lbl예상대기시간0 = S("21");
  const QString ticket = BuildReceptionTicket(TicketInput::FromShared(seen)).text;
  ASSERT_FALSE(ticket.isEmpty());
  const QByteArray onCom1 = Received(0);
  EXPECT_EQ(onCom1, ToAnsi(ticket));
  EXPECT_EQ(atPause_[0], onCom1);
  const QString readable = ReadCp949(onCom1);
  for (const char* part : {"010-1**4-5678", "감사합니다", "또 오세요", "김치찌개"})
    EXPECT_TRUE(readable.contains(S(part))) << part;
  // The kitchen sheet on COM2, after the pause.
  EXPECT_TRUE(atPause_[1].isEmpty());
  OrderSheetInput sheetInput = OrderSheetInput::FromShared(seen);
  sheetInput.storedCounter.clear();  // as before this guest
  sheetInput.handedOutCounter.clear();
  const OrderSheets sheets = BuildOrderSheets(sheetInput);
  EXPECT_EQ(sheets.number, S("0001"));
  ASSERT_FALSE(sheets.sheets[1].isEmpty());
  EXPECT_EQ(Received(1), ToAnsi(sheets.sheets[1]));
  // The daily counter, in the configuration file.
  EXPECT_EQ(ReadSetting(QString::fromUtf16(키::접수증번호)), clock_.now.toString(S("yyyyMMdd")) + S("0001"));

  // The print log and the transport log; the password never in clear.
  const QString printLog = LogText(S("_PRN"));
  EXPECT_TRUE(printLog.contains(S("========== 접수 ==========\r\n") + ticket));
  EXPECT_TRUE(printLog.contains(S("========== 주방 ==========\r\n") + sheets.sheets[1]));
  const QString transport = LogText(S("_WinHttp"));
  EXPECT_TRUE(transport.contains(S("QuandrelP() ... ") + service_->HttpsBaseUrl() + kRegister +
                                 S("?ID=demo&PassWord=********&personcount=<persontype>2</persontype>")));
  EXPECT_TRUE(transport.contains(S("QuandrelP() ... ResponseStr:\r\n성공")));
  for (const char* suffix : {"", "_WinHttp", "_WinHttp_1", "_WinHttp_3", "_PRN"})
    EXPECT_FALSE(LogText(S(suffix)).contains(S("demo1234"))) << suffix;

  // The countdown, tick by tick, and the reset for the next guest.
  ASSERT_TRUE(w.Timer_Closer.isActive());
  w.Timer_Closer.stop();
  for (int i = 9; i >= 1; --i) {
    w.Timer_Closer_Timer();
    ASSERT_EQ(w.lblCount->caption(), QString::number(i));
  }
  w.Timer_Closer_Timer();
  EXPECT_EQ(w.m_CurrentScreen, 0);
  EXPECT_TRUE(Shown(w, w.picFrame[0]));
  EXPECT_FALSE(Shown(w, w.picFrame[3]));
  EXPECT_FALSE(Shown(w, w.picFrame[2]));
  EXPECT_EQ(w.lblPhone[0]->caption(), S("010-"));
  EXPECT_EQ(G.m_OrderCart, S(""));
  EXPECT_EQ(w.lbl현재대기팀수[0]->caption(), S("4"));
  EXPECT_EQ(Received(0), onCom1);  // nothing more
  SaveScreenshot(w, S("guest_road-5-after-countdown"));
}

// 1080 x 960 with men and women and a threshold of 2: the question shows
// from the second tap, and every later tap still reaches its counter.
TEST_F(GuestRoadEndToEnd, WideLayoutQuestionLeavesTheCountersWithinReach) {
  WriteSetting(QString::fromUtf16(키::ScreenSize), S("1"));
  service_->UpdateData([](store::StoreData& d) {
    d.reception[S("persontypes")] = S("1");
    d.reception[S("WaitTableCount")] = S("2");
    d.reception[S("WaitMenu")] = S("N");
  });
  MainWindow& w = StartAndLogIn();
  ASSERT_EQ(w.width(), 1080);
  Tap(w, w.BTN[0]);
  for (QChar c : kDigits) Tap(w, w.BTN2[size_t(c.digitValue())]);
  Tap(w, w.BTN2[13]);
  ASSERT_EQ(w.m_CurrentScreen, 2);
  ASSERT_TRUE(Shown(w, w.picFrame2[1]));
  for (int tap : {4, 4, 4, 7, 7}) {
    Tap(w, w.CMD3[size_t(tap)]);
    // Nothing lies over any counter control once the question shows.
    QStringList covered;
    for (int i = 3; i < 9; ++i) {
      QWidget* control = w.CMD3[size_t(i)];
      if (w.childAt(control->mapTo(&w, control->rect().center())) != control) covered << control->objectName();
    }
    EXPECT_TRUE(covered.isEmpty()) << "after CMD3(" << tap << "): " << covered.join(u' ').toStdString();
  }
  EXPECT_EQ(w.CMD3[5]->caption(), S("3"));
  EXPECT_EQ(w.CMD3[8]->caption(), S("2"));
  ASSERT_TRUE(Shown(w, w.picFrame2[3]));
  EXPECT_TRUE(w.opt합셕[0]->value());
  // Question and submit each within the screen, apart from each other.
  const QRect question = w.picFrame2[3]->geometry(), submit = w.BTN3[0]->geometry();
  EXPECT_GE(question.top(), w.picFrame2[1]->geometry().bottom());
  EXPECT_GT(submit.top(), question.bottom());
  EXPECT_LE(submit.bottom(), w.picFrame[2]->height());
  SaveScreenshot(w, S("guest_road-8-wide-seating"));
  Tap(w, w.opt합셕[1]);
  EXPECT_FALSE(w.opt합셕[0]->value());
  Tap(w, w.BTN3[0]);

  ASSERT_EQ(service_->Registrations().size(), 1u);
  EXPECT_EQ(service_->Registrations()[0].personcount,
            S("<persontype>1</persontype><sexmale>3</sexmale><sexfemale>2</sexfemale>"));
  EXPECT_EQ(service_->Registrations()[0].table, S("N"));
  const QString ticket = ReadCp949(Received(0));
  EXPECT_TRUE(ticket.contains(S("남자 3명, 여자 2명"))) << ticket.toStdString();
  EXPECT_TRUE(ticket.contains(S("합X"))) << ticket.toStdString();
  // The next guest finds the button in its place again.
  Tap(w, w.BTN3[1]);
  EXPECT_EQ(w.BTN3[0]->y(), 715);
}

TEST_F(GuestRoadEndToEnd, RepeatedNumberPrintsNothing) {
  MainWindow& w = StartAndLogIn();
  WalkTheRoad(w);
  w.Timer_Closer.stop();
  const QByteArray first[2] = {Received(0), Received(1)};
  ASSERT_FALSE(first[0].isEmpty());
  Tap(w, w.BTN3[1]);  // OK: the next guest
  ASSERT_EQ(w.m_CurrentScreen, 0);
  WalkTheRoad(w);
  EXPECT_EQ(w.m_CurrentScreen, 3);
  EXPECT_EQ(w.lblWaitTitle->caption(), S("접수 실패"));
  EXPECT_EQ(w.lblWaitSCM->caption(), S("이미 신청된 번호입니다."));
  EXPECT_EQ(Received(0), first[0]);
  EXPECT_EQ(Received(1), first[1]);
  EXPECT_EQ(service_->Registrations().size(), 1u);
  SaveScreenshot(w, S("guest_road-6-already-registered"));
}

// A configuration file that refuses writes (made read-only, or left to
// another user by a run as root): the kitchen still tells two guests'
// orders apart by their numbers.
TEST_F(GuestRoadEndToEnd, OrderNumbersGoOnWhenTheConfigurationRefusesTheCounter) {
  MainWindow& w = StartAndLogIn();
  const QString cfg = PathOf(S("Dovrane.cfg"));
  const QByteArray before = FileBytes(S("Dovrane.cfg"));
  ASSERT_TRUE(QFile::setPermissions(cfg, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  QStringList numbers;
  for (const QString& digits : {S("12345678"), S("87654321")}) {
    const qsizetype printed = Received(1).size();
    WalkTheRoad(w, QString(), digits);
    ASSERT_EQ(w.lblWaitTitle->caption(), S("접수 완료"));
    // The date line: "yy/MM/dd hh:nn", three blanks and the number.
    const QRegularExpressionMatch m =
        QRegularExpression(S("\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d   (\\d+)")).match(ReadCp949(Received(1).mid(printed)));
    ASSERT_TRUE(m.hasMatch()) << "no kitchen sheet";
    numbers << m.captured(1);
    w.Timer_Closer.stop();
    Tap(w, w.BTN3[1]);  // OK: the next guest
    ASSERT_EQ(w.m_CurrentScreen, 0);
  }
  EXPECT_EQ(numbers, (QStringList{S("0001"), S("0002")}));
  EXPECT_EQ(FileBytes(S("Dovrane.cfg")), before) << "the refused file keeps its bytes";
  EXPECT_EQ(LogText().count(S("e)lib_INI->WriteIni")), 2);
  ASSERT_TRUE(QFile::setPermissions(cfg, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
}

// A registration that gets no reply leaves the guest on the party-size
// screen, with nothing printed.
void ExpectBackOnThePartySize(GuestRoadEndToEnd* t, MainWindow& w) {
  EXPECT_EQ(w.m_CurrentScreen, 2);
  EXPECT_TRUE(w.picFrame[2]->isVisibleTo(&w));
  EXPECT_FALSE(w.picFrame[3]->isVisibleTo(&w));
  EXPECT_FALSE(w.BTN3[1]->isEnabled());
  (void)t;
}

TEST_F(GuestRoadEndToEnd, ServerDownReturnsToThePartySize) {
  MainWindow& w = StartAndLogIn();
  service_->Stop();
  WalkTheRoad(w);
  ExpectBackOnThePartySize(this, w);
  EXPECT_TRUE(Received(0).isEmpty());
  // The registration never left: it was tried three times, then the guest was told.
  const QString transport = LogText(S("_WinHttp"));
  EXPECT_EQ(transport.count(S("GetWinHttp ... 재시도")), 2);
  EXPECT_TRUE(transport.contains(S("QuandrelP() ... ResponseStr:\r\n\r\n")));
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, S("접수가 되지 않았습니다. 다시 시도해주세요."));
}

// A store that took the registration and then says nothing gets it once;
// the completion screen waits meanwhile, and the guest is told with a box
// of the main window that the reception could not be confirmed. The stall
// outlasts the time-outs (the test's end ends it): the guest is told only
// once the attempt is given up.
TEST_F(GuestRoadEndToEnd, StalledServerIsGivenUpInBoundedTime) {
  MainWindow& w = StartAndLogIn();
  SetHttpTimeouts({2000, 8000});
  service_->Stall(kRegister, 60000);  // ended by the test's end
  InstallMessageBoxes();  // real boxes, closed by the guest below
  QWidget* owner = nullptr;
  QString told, titleAtBox;
  bool messageAtBox = true;
  QTimer guest;
  guest.setInterval(20);
  QObject::connect(&guest, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      owner = box->parentWidget();
      told = box->text();
      titleAtBox = w.lblWaitTitle->caption();
      messageAtBox = Shown(w, w.lblWaitSCM);
      SaveScreenshot(w, S("guest_road-7-not-received"));
      SaveScreenshot(*box, S("guest_road-7-not-received-box"));
      box->accept();
    }
  });
  guest.start();
  QString waiting;
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (!waiting.isEmpty() || w.m_CurrentScreen != 3 || !Shown(w, w.picFrame[3])) return;
    waiting = w.lblWaitTitle->caption();
    SaveScreenshot(w, S("guest_road-5-waiting"));
  });
  probe.start();
  WalkTheRoad(w);
  probe.stop();
  guest.stop();
  ExpectBackOnThePartySize(this, w);
  EXPECT_EQ(waiting, S("접수 중"));
  // It may be on the store: the guest is not told that it did not go through.
  EXPECT_EQ(told, S("접수가 확인되지 않았습니다. 다시 시도해주세요."));
  EXPECT_EQ(owner, &w);
  EXPECT_EQ(titleAtBox, S("접수 확인 실패"));
  EXPECT_FALSE(messageAtBox);  // no "접수되었습니다." behind the box
  EXPECT_TRUE(Received(0).isEmpty());
  EXPECT_EQ(service_->RequestsFor(kRegister).size(), 1u);
  EXPECT_TRUE(service_->Registrations().empty());
}

TEST_F(GuestRoadEndToEnd, PrinterThatCannotBeOpenedIsReportedAndTheRoadGoesOn) {
  MapPort(1, PathOf(S("no-printer-here")));
  MainWindow& w = StartAndLogIn();
  WalkTheRoad(w);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(boxes_.boxes[0].critical);
  EXPECT_EQ(boxes_.boxes[0].text, S("포트를 열 수 없습니다!\r\n\r\n( COM1, 9600 )"));
  EXPECT_TRUE(LogText().contains(S("포트를 열 수 없습니다!")));
  // The kitchen still gets its sheet; the guest the completion.
  EXPECT_FALSE(Received(1).isEmpty());
  EXPECT_EQ(w.m_CurrentScreen, 3);
  EXPECT_TRUE(w.BTN3[1]->isEnabled());
  EXPECT_TRUE(w.Timer_Closer.isActive());
}

TEST_F(GuestRoadEndToEnd, ClosedGateKeepsTheGuestOut) {
  service_->UpdateData([](store::StoreData& d) { d.switches[S("WaitYN")] = S("N"); });
  MainWindow& w = StartAndLogIn();
  ASSERT_TRUE(Shown(w, w.picFrame[4]));
  EXPECT_EQ(w.lb영업시간->caption(), S("영업시간 : 00:00 ~ 24:00"));
  SaveScreenshot(w, S("guest_road-7-closed"));
  Tap(w, w.BTN[0]);  // lands on the closed screen
  EXPECT_EQ(w.m_CurrentScreen, 0);
  w.Timer_Refresh_Timer();
  EXPECT_TRUE(Shown(w, w.picFrame[4]));
  EXPECT_TRUE(service_->RequestsFor(kRegister).empty());
}

}  // namespace
}  // namespace kiosk
