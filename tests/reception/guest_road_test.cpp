#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <vector>

#include "common/http.h"
#include "common/ini.h"
#include "common/installation.h"
#include "common/log.h"
#include "common/state.h"
#include "common/store_pages.h"
#include "main_window/reset_rules.h"
#include "startup/main_entry.h"
#include "road_fixture.h"
#include "support/raw_peer.h"
#include "support/short_memory.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kiosk {
namespace {

QString S(const char* t) { return QString::fromUtf8(t); }
const QString kWaitLoad = QString::fromUtf16(페이지::WaitLoad);
const QString kSwitches = QString::fromUtf16(페이지::waitloading);
const QString kHours = QString::fromUtf16(페이지::functioncheck);
const QString kRegister = QString::fromUtf16(페이지::QuandrelP);

using test::RawPeer;
using test::RoadTest;

// ---- Start button and keypad

TEST_F(RoadTest, StartButtonOpensTheKeypadAsTheResetLeftIt) {
  Make();
  ASSERT_TRUE(Shown(w->picFrame[0]));
  ASSERT_FALSE(Shown(w->picFrame[4]));  // the demo store is open all day
  Tap(w->BTN[0]);
  EXPECT_EQ(w->m_CurrentScreen, 1);
  EXPECT_TRUE(Shown(w->picFrame[1]));
  EXPECT_FALSE(Shown(w->picFrame[0]));
  EXPECT_EQ(w->lblPhone[0]->caption(), S("010-"));
  EXPECT_EQ(Tag(w->lblPhone[0]), S("010"));
  EXPECT_FALSE(Shown(w->lblPhoneA[0]));
  // WaitMenu "Y": the next key stands where submit would.
  EXPECT_FALSE(Shown(w->BTN2[13]));
  EXPECT_TRUE(Shown(w->BTN2[14]));
}

TEST_F(RoadTest, KeysEditTheEntryAndTheMaskedDisplay) {
  Make();
  ASSERT_TRUE(G.m_MaskPhone);  // WaitMaskingYN "N"
  Tap(w->BTN[0]);
  TypeDigits(S("1234"));
  EXPECT_EQ(Tag(w->lblPhone[0]), S("0101234"));
  EXPECT_EQ(w->lblPhone[0]->caption(), S("010-1**4"));
  TypeDigits(S("56789"));  // the ninth digit past eleven is dropped
  EXPECT_EQ(Tag(w->lblPhone[0]), S("01012345678"));
  EXPECT_EQ(w->lblPhone[0]->caption(), S("010-1**4-5678"));
  Tap(w->BTN2[10]);
  EXPECT_EQ(Tag(w->lblPhone[0]), S("0101234567"));
  Tap(w->BTN2[12]);
  EXPECT_EQ(Tag(w->lblPhone[0]), S(""));
  EXPECT_EQ(w->lblPhone[0]->caption(), S(""));
  EXPECT_TRUE(Shown(w->lblPhoneA[0]));
  Tap(w->BTN2[11]);
  EXPECT_EQ(Tag(w->lblPhone[0]), S("010"));
  EXPECT_FALSE(Shown(w->lblPhoneA[0]));
}

TEST_F(RoadTest, DoubleTapsRepeatDigitsAndBackspaceOnly) {
  Make();
  Tap(w->BTN[0]);
  DoubleTap(w->BTN2[3]);
  EXPECT_EQ(Tag(w->lblPhone[0]), S("01033"));
  DoubleTap(w->BTN2[10]);
  EXPECT_EQ(Tag(w->lblPhone[0]), S("010"));
  Tap(w->BTN2[12]);
  DoubleTap(w->BTN2[11]);  // "010" acts once
  EXPECT_EQ(Tag(w->lblPhone[0]), S("010"));
  DoubleTap(w->BTN2[14]);  // the next key too: one check, one box
  ASSERT_EQ(boxes_.boxes.size(), 1u);
}

TEST_F(RoadTest, NumberCheckWarnsAndChangesNothing) {
  Make();
  Tap(w->BTN[0]);
  TypeDigits(S("1234"));
  Tap(w->BTN2[14]);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(boxes_.boxes[0].warning);
  EXPECT_EQ(boxes_.boxes[0].text, S("휴대폰 번호가 아닙니다!"));
  EXPECT_EQ(boxes_.boxes[0].owner, w.get());
  EXPECT_EQ(Picker().shown, 0);
  EXPECT_EQ(w->m_CurrentScreen, 1);
  EXPECT_EQ(Tag(w->lblPhone[0]), S("0101234"));
  EXPECT_EQ(w->lblPhone[0]->caption(), S("010-1**4"));
}

TEST_F(RoadTest, SubmitKeyGoesToThePartySizeWithTheNumber) {
  Service().UpdateData([](store::StoreData& d) {
    d.reception[S("WaitMenu")] = S("N");
    d.switches[S("WaitMaskingYN")] = S("Y");  // plain display
  });
  Make();
  Tap(w->BTN[0]);
  ASSERT_TRUE(Shown(w->BTN2[13]));
  ASSERT_FALSE(Shown(w->BTN2[14]));
  TypeDigits(S("1234567"));
  EXPECT_EQ(w->lblPhone[0]->caption(), S("010-1234-567"));  // plain
  Tap(w->BTN2[12]);
  TypeDigits(S("0111234567"));
  Tap(w->BTN2[13]);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(w->m_CurrentScreen, 2);
  EXPECT_TRUE(Shown(w->picFrame[2]));
  EXPECT_FALSE(Shown(w->picFrame[1]));
  EXPECT_EQ(w->lblPhone[1]->caption(), S("011-1234-567"));
  EXPECT_EQ(Tag(w->lblPhone[1]), S("0111234567"));
  // persontypes 2: adults and children.
  EXPECT_TRUE(Shown(w->picFrame2[2]));
  EXPECT_FALSE(Shown(w->picFrame2[0]));
}

TEST_F(RoadTest, PressAndReleaseLooks) {
  G.m_BlinkButton = true;
  Make();
  ASSERT_TRUE(w->StartButtonBlinking());
  const QPoint rest = w->BTN[0]->pos();
  QTest::mousePress(w->windowHandle(), Qt::LeftButton, {}, At(w->BTN[0]));
  EXPECT_FALSE(w->StartButtonBlinking());
  EXPECT_EQ(w->BTN[0]->pos(), rest + QPoint(1, 1));
  EXPECT_EQ(w->BTN[0]->picture().cacheKey(), w->imgBtn(2).cacheKey());
  QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, {}, At(w->BTN[0]) - QPoint(1, 1));
  EXPECT_EQ(w->BTN[0]->pos(), rest);
  EXPECT_EQ(w->BTN[0]->picture().cacheKey(), w->imgBtn(1).cacheKey());
  EXPECT_FALSE(w->StartButtonBlinking());  // until the next reset

  struct Row {
    int key, pressed, rest;
  };
  for (const Row& r : {Row{5, 4, 3}, Row{14, 6, 5}}) {
    Panel3D* key = w->BTN2[size_t(r.key)];
    const QPoint at = key->pos();
    QTest::mousePress(w->windowHandle(), Qt::LeftButton, {}, At(key));
    EXPECT_EQ(key->pos(), at + QPoint(1, 1)) << r.key;
    EXPECT_EQ(key->picture().cacheKey(), w->imgBtn(r.pressed).cacheKey()) << r.key;
    QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, {}, At(key));
    EXPECT_EQ(key->pos(), at) << r.key;
    EXPECT_EQ(key->picture().cacheKey(), w->imgBtn(r.rest).cacheKey()) << r.key;
  }
  w->Init_Form(false);
  EXPECT_TRUE(w->StartButtonBlinking());
}

TEST_F(RoadTest, DisabledControlsOnlyLog) {
  Make();
  w->BTN2[3]->setEnabled(false);
  Road().BTN2_Click(3);
  Road().CMD3_Click(1);
  w->CMD3[1]->setEnabled(false);
  w->BTN3[1]->setEnabled(false);
  Road().CMD3_Click(1);
  EXPECT_EQ(Tag(w->lblPhone[0]), S("010"));
  EXPECT_EQ(w->CMD3[2]->caption(), S("1"));  // the enabled tap counted
  EXPECT_TRUE(w->BTN3[1]->isEnabled());      // every counter tap enables OK again
  const QStringList lines = LogLines();
  EXPECT_TRUE(lines.contains(S("frmMain→BTN2_Click Disabled ... Quit")));
  EXPECT_TRUE(lines.contains(S("frmMain→CMD3_Click Disabled ... Quit")));
}

// ---- Pre-order road

TEST_F(RoadTest, PickerCancelKeepsTheKeypadAndTheCart) {
  Make();
  Tap(w->BTN[0]);
  TypeDigits(S("12345678"));
  Tap(w->BTN2[14]);
  EXPECT_EQ(Picker().shown, 1);
  EXPECT_TRUE(Picker().firstActivatedSeen);
  EXPECT_EQ(w->m_CurrentScreen, 1);
  EXPECT_EQ(Tag(w->lblPhone[0]), S("01012345678"));
  EXPECT_EQ(G.m_OrderCart, S(""));
}

TEST_F(RoadTest, HandedBackCartGoesToThePartySizeWithTheOrderPanel) {
  Make(1);
  const QString line = S("김치찌개◈1◈2◈9000◈18000");
  Picker(true).onShow = [&](test::FakePicker& p) {
    EXPECT_TRUE(Shown(w->picFrame[5]));  // framed by the dimmed backdrop
    G.m_OrderCart = line;
    G.m_OrderSelected = true;
    p.m_FirstActivated = false;
  };
  Tap(w->BTN[0]);
  TypeDigits(S("12345678"));
  Tap(w->BTN2[14]);
  EXPECT_FALSE(Shown(w->picFrame[5]));
  EXPECT_EQ(w->m_CurrentScreen, 2);
  EXPECT_TRUE(Shown(w->picFrameMenu));
  EXPECT_TRUE(Shown(w->SetNum_Frame[0]));
  EXPECT_EQ(w->SetNum[0]->caption(), S("2"));
  // A second visit is handed the cart as it stands.
  w->Init_Form(false);
  G.m_OrderCart = line;
  SetTag(w->lblPhone[0], S("01012345678"));
  Road().BTN2_Click(14);
  EXPECT_EQ(Picker(true).cartSeen, line);
}

TEST_F(RoadTest, HandedBackCartRegistersAtOnceWithoutThePartySize) {
  Service().UpdateData([](store::StoreData& d) { d.reception[S("waitnotpersonuseYN")] = S("Y"); });
  Make();
  ASSERT_FALSE(w->m_AskPartySize);
  Picker().onShow = [](test::FakePicker&) {
    G.m_OrderCart = S("김치찌개◈1◈1◈9000◈9000");
    G.m_OrderSelected = true;
  };
  Tap(w->BTN[0]);
  TypeDigits(S("12345678"));
  Tap(w->BTN2[14]);
  ASSERT_EQ(Service().Registrations().size(), 1u);
  const store::Registration reg = Service().Registrations()[0];
  EXPECT_EQ(reg.personcount, S("<persontype>2</persontype><big>0</big><small>0</small>"));
  EXPECT_TRUE(reg.menu.contains(S("김치찌개")));
  EXPECT_EQ(w->m_CurrentScreen, 3);
  EXPECT_TRUE(w->Timer_Closer.isActive());
}

// ---- Party size and seating question

TEST_F(RoadTest, CountersStayWithinRangeAndDoubleTapsCount) {
  Make();
  w->picFrame[0]->hide();
  w->picFrame[2]->show();
  Panel3D* plus = w->CMD3[10];
  Panel3D* minus = w->CMD3[9];
  Panel3D* count = w->CMD3[11];
  Tap(minus);
  EXPECT_EQ(count->caption(), S("0"));
  DoubleTap(plus);
  EXPECT_EQ(count->caption(), S("2"));
  Tap(w->CMD3[11]);  // the count panel itself does nothing
  EXPECT_EQ(count->caption(), S("2"));
  count->setCaption(S("99"));
  Tap(plus);
  EXPECT_EQ(count->caption(), S("99"));
  DoubleTap(minus);
  EXPECT_EQ(count->caption(), S("97"));
}

TEST_F(RoadTest, SeatingQuestionFollowsTheThresholdAndMovesSubmit) {
  struct Row {
    int tap;
    bool asked;
  };
  // Adults + and children +: totals 1, 2, 3, 4 and back to 3.
  const Row rows[] = {{10, false}, {13, false}, {10, false}, {13, true}, {12, false}};
  struct Tops {
    int screenSize, without, with;
  };
  for (const Tops& t : {Tops{0, 500, 635}, Tops{1, 715, 795}}) {
    SCOPED_TRACE(t.screenSize);
    Make(t.screenSize);
    ASSERT_TRUE(G.m_AskTableShare);
    ASSERT_EQ(w->m_WaitTableCount, 4);
    w->picFrame[0]->hide();
    w->picFrame[2]->show();
    for (const Row& r : rows) {
      Tap(w->CMD3[size_t(r.tap)]);
      EXPECT_EQ(Shown(w->picFrame2[3]), r.asked) << r.tap;
      const int top = r.asked ? t.with : t.without;
      EXPECT_EQ(w->BTN3[0]->y(), top);
      EXPECT_EQ(w->m_Btn3Rest[1][0], top);
    }
  }
}

// A reply without persontypes asks for the total.
TEST_F(RoadTest, ReplyWithoutPersonTypesShowsTheTotalCounter) {
  Service().UpdateData([](store::StoreData& d) {
    d.reception.erase(S("persontypes"));
    d.reception[S("WaitMenu")] = S("N");
  });
  Make();
  EXPECT_EQ(w->m_PersonTypes, 0);
  Tap(w->BTN[0]);
  TypeDigits(S("12345678"));
  Tap(w->BTN2[13]);
  ASSERT_EQ(w->m_CurrentScreen, 2);
  EXPECT_TRUE(Shown(w->picFrame2[0]));
  EXPECT_FALSE(Shown(w->picFrame2[1]));
  EXPECT_FALSE(Shown(w->picFrame2[2]));
  Tap(w->CMD3[1]);
  Tap(w->CMD3[1]);
  EXPECT_EQ(w->CMD3[2]->caption(), S("2"));
  Tap(w->BTN3[0]);
  EXPECT_TRUE(boxes_.boxes.empty());
  ASSERT_EQ(Service().Registrations().size(), 1u);
  EXPECT_EQ(Service().Registrations()[0].personcount, S("<persontype>0</persontype><totalcount>2</totalcount>"));
}

TEST_F(RoadTest, SubmitWithoutGuestsWarnsAndSendsNothing) {
  Make();
  w->picFrame[0]->hide();
  w->picFrame[2]->show();
  w->m_CurrentScreen = 2;
  Tap(w->BTN3[0]);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(boxes_.boxes[0].warning);
  EXPECT_EQ(boxes_.boxes[0].text, S("인원을 1명 이상 선택해주세요!"));
  EXPECT_EQ(boxes_.boxes[0].owner, w.get());
  EXPECT_TRUE(Paths().isEmpty());
  EXPECT_EQ(w->m_CurrentScreen, 2);
}

// ---- Submit, completion, countdown

class SubmitTest : public RoadTest {
 protected:
  void SetUp() override {
    RoadTest::SetUp();
    Service().UpdateData([](store::StoreData& d) { d.reception[S("WaitMenu")] = S("N"); });
    // A port that cannot be opened, for tests that give slot 0 a printer.
    WriteIni(QString::fromUtf16(설치키::직렬), S("COM9"), PathOf(S("no-such-port")), InstallationFile());
  }
  // Start, the number, two adults, submit.
  void Register(const QString& digits = S("12345678"), const std::function<void()>& beforeSubmit = {}) {
    Tap(w->BTN[0]);
    TypeDigits(digits);
    Tap(w->BTN2[13]);
    ASSERT_EQ(w->m_CurrentScreen, 2);
    Tap(w->CMD3[10]);
    Tap(w->CMD3[10]);
    Service().ClearRequests();
    if (beforeSubmit) beforeSubmit();
    Tap(w->BTN3[0]);
  }
  // What the completion screen shows while the registration is on its way:
  // the submit lets pending events run once it is up, just before the
  // request leaves.
  struct Pending {
    bool seen = false;
    QString title;
    bool messageShown = true;
  };
  void WatchPending(QTimer& probe, Pending& pending) {
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      if (pending.seen || w->m_CurrentScreen != 3 || !Shown(w->picFrame[3])) return;
      pending.seen = true;
      pending.title = w->lblWaitTitle->caption();
      pending.messageShown = Shown(w->lblWaitSCM) && !w->lblWaitSCM->caption().isEmpty();
    });
    probe.start();
  }
  void ExpectToldAndBackOnThePartySize(const QString& told = S("접수가 되지 않았습니다. 다시 시도해주세요.")) {
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_TRUE(boxes_.boxes[0].warning);
    EXPECT_EQ(boxes_.boxes[0].text, told);
    EXPECT_EQ(w->m_CurrentScreen, 2);
    EXPECT_FALSE(Shown(w->picFrame[3]));
    EXPECT_TRUE(Shown(w->picFrame[2]));
    EXPECT_FALSE(w->Timer_Closer.isActive());
    EXPECT_TRUE(LogText(S("_PRN")).isEmpty());  // nothing printed
  }
};

// Until the reply is in, the completion screen does not claim the success.
TEST_F(SubmitTest, CompletionScreenWaitsForTheReply) {
  Make();
  QTimer probe;
  Pending pending;
  WatchPending(probe, pending);
  Register();
  probe.stop();
  ASSERT_TRUE(pending.seen);
  EXPECT_EQ(pending.title, S("접수 중"));
  EXPECT_FALSE(pending.messageShown);
  EXPECT_EQ(w->lblWaitTitle->caption(), S("접수 완료"));
  EXPECT_TRUE(Shown(w->lblWaitSCM));
  EXPECT_EQ(w->lblWaitSCM->caption(), S("접수되었습니다.\r\n순서가 되면 불러 드립니다."));
}

// A store that takes the registration and then says nothing may well have
// registered the guest: the request is not sent again. The guest is told
// that the reception could not be confirmed, and is back on the party-size
// screen with nothing printed; a second submit then finds the number taken.
TEST_F(SubmitTest, StalledRegistrationIsSentOnceAndTheGuestIsTold) {
  Make();
  G.m_PrintSlotName[0] = S("접수");
  G.m_PrintSlotPort[0] = S("COM9");
  SetHttpTimeouts({2000, 8000});
  Service().Stall(kRegister, 4000, 1);  // past the time-out; then it registers the guest
  QTimer probe;
  Pending pending;
  WatchPending(probe, pending);
  Register();
  probe.stop();
  EXPECT_EQ(pending.title, S("접수 중"));
  EXPECT_EQ(Service().RequestsFor(kRegister).size(), 1u);
  ExpectToldAndBackOnThePartySize(S("접수가 확인되지 않았습니다. 다시 시도해주세요."));
  EXPECT_EQ(w->lblWaitTitle->caption(), S("접수 확인 실패"));
  const QString transport = LogText(S("_WinHttp"));
  EXPECT_EQ(transport.count(S("GetWinHttp ... <실패2>")), 1);
  EXPECT_EQ(transport.count(S("GetWinHttp ... 재시도")), 0);
  // The guest can count again and submit once more: the store has the number.
  for (int waited = 0; Service().Registrations().empty() && waited < 30000; waited += 20) QTest::qWait(20);
  ASSERT_EQ(Service().Registrations().size(), 1u);
  Tap(w->CMD3[13]);
  EXPECT_TRUE(w->BTN3[1]->isEnabled());
  Tap(w->BTN3[0]);
  EXPECT_EQ(Service().RequestsFor(kRegister).size(), 2u);
  EXPECT_EQ(Service().Registrations().size(), 1u);
  EXPECT_EQ(w->m_CurrentScreen, 3);
  EXPECT_EQ(w->lblWaitTitle->caption(), S("접수 실패"));
  EXPECT_EQ(w->lblWaitSCM->caption(), S("이미 신청된 번호입니다."));
  EXPECT_EQ(boxes_.boxes.size(), 1u);  // no second box
  EXPECT_TRUE(LogText(S("_PRN")).isEmpty());
}

// Runs the calling test again in a child process, which sets an
// address-space limit on itself (UnderLimit() is then true there), and
// expects it to end normally and pass.
class ShortMemorySubmitTest : public SubmitTest {
 protected:
  static constexpr char kChild[] = "KIOSK_ROAD_SHORT_MEMORY";
  static bool UnderLimit() { return qEnvironmentVariableIsSet(kChild); }
  static void RunChild() { test::RunThisTestInAChild(kChild, 240); }
  // Lets the process map no more than it maps now, takes what it could
  // still allocate within that, and gives back `left` bytes of it.
  void LeaveOnly(size_t left) {
    const int64_t size = test::MappedBytes();
    ASSERT_GT(size, 0);
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before_), 0);
    rlimit limit = before_;
    limit.rlim_cur = rlim_t(size);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    constexpr size_t kPiece = 64 << 10;
    while (void* piece = std::malloc(kPiece)) ballast_.push_back(piece);
    for (size_t given = 0; given < left && !ballast_.empty(); given += kPiece) {
      std::free(ballast_.back());
      ballast_.pop_back();
    }
  }
  void LiftLimit() {
    for (void* piece : ballast_) std::free(piece);
    ballast_.clear();
    ASSERT_EQ(setrlimit(RLIMIT_AS, &before_), 0);
  }

  rlimit before_{};
  std::vector<void*> ballast_;
};

// A registration whose request finds no memory never left: the transport
// log says so and why where a sent one's reply would stand, and the guest
// is told it did not go through. Here the request's own first need is the
// 3 MB of a CA file (within its 4 MB cap) that nothing else reads, with 1 MB
// left for the submit.
TEST_F(ShortMemorySubmitTest, ARequestWithoutMemoryIsLoggedAsNotSent) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's own allocator ends the program when an address-space limit is reached";
#endif
  if (!UnderLimit()) return RunChild();
  BoundThreadMemory();  // as the program's start does: Qt's drawing needs no new thread
  QFile ca(Pki().caFile);
  ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
  WriteFileBytes(S("large-ca.pem"), ca.readAll() + QByteArray(3 << 20, '\n'));
  WriteInstallation(Service().HttpsBaseUrl(), Service().HttpBaseUrl(), PathOf(S("large-ca.pem")));
  Make();
  Register(S("12345678"), [&] {
    G.m_BaseURL = Service().HttpsBaseUrl();  // the window's own requests went over http
    LeaveOnly(1 << 20);
  });
  LiftLimit();
  ExpectToldAndBackOnThePartySize();
  EXPECT_TRUE(Service().RequestsFor(kRegister).empty());
  const QStringList registration = LogLines(S("_WinHttp")).filter(S("QuandrelP()"));
  ASSERT_EQ(registration.size(), 2) << registration.join(u'\n').toStdString();
  EXPECT_TRUE(registration[0].startsWith(S("QuandrelP() ... ") + Service().HttpsBaseUrl() + kRegister + u'?'));
  EXPECT_EQ(registration[1], S("QuandrelP() ... 보내지 못함: 메모리 부족"));
}

// A store that cannot be reached never got the request: it is sent again,
// three attempts in all, and then the guest is told.
TEST_F(SubmitTest, RefusedConnectionIsTriedThreeTimesAndTheGuestIsTold) {
  Make();
  G.m_PrintSlotName[0] = S("접수");
  G.m_PrintSlotPort[0] = S("COM9");
  Register(S("12345678"), [&] { G.m_BaseURL = RefusedBaseUrl(); });
  ExpectToldAndBackOnThePartySize();
  const QString transport = LogText(S("_WinHttp"));
  EXPECT_EQ(transport.count(S("GetWinHttp ... <실패2>")), 3);
  EXPECT_EQ(transport.count(S("GetWinHttp ... 재시도")), 2);
  EXPECT_TRUE(transport.contains(S("QuandrelP() ... ResponseStr:\r\n\r\n")));
}

// What the guest is told when no reply came depends on whether the request
// left: one that reached an open connection may be on the store, so the
// kiosk says only that the reception could not be confirmed.
TEST_F(SubmitTest, NoReplyTellsWhetherTheRegistrationMayHaveArrived) {
  const QString notReceived = S("접수가 되지 않았습니다. 다시 시도해주세요.");
  const QString unconfirmed = S("접수가 확인되지 않았습니다. 다시 시도해주세요.");
  struct Row {
    const char* what;
    std::vector<RawPeer::Part> peer;  // empty: a refused connection
    const char* scheme;
    size_t attempts;
    bool mayHaveArrived;
  };
  const Row rows[] = {
      {"accepts, takes the request, never answers", {RawPeer::Silent()}, "http", 1, true},
      {"closes after the request, no reply", {RawPeer::Reply("")}, "http", 1, true},
      {"refuses the connection", {}, "http", 3, false},
      {"silent in the TLS handshake", {RawPeer::Silent()}, "https", 3, false},
  };
  const QString store = G.m_BaseURL;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    G.m_BaseURL = store;
    Make();
    boxes_.boxes.clear();
    SetHttpTimeouts({2000, 8000});
    std::unique_ptr<RawPeer> peer;
    if (!r.peer.empty()) {
      peer = std::make_unique<RawPeer>(r.peer);
      ASSERT_TRUE(peer->Start());
    }
    const QString base = peer ? peer->Url(S(r.scheme)) : RefusedBaseUrl();
    Register(S("12345678"), [&] { G.m_BaseURL = base; });
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_TRUE(boxes_.boxes[0].warning);
    EXPECT_EQ(boxes_.boxes[0].owner, w.get());
    EXPECT_EQ(boxes_.boxes[0].text, r.mayHaveArrived ? unconfirmed : notReceived);
    EXPECT_EQ(w->lblWaitTitle->caption(), r.mayHaveArrived ? S("접수 확인 실패") : S("접수 실패"));
    EXPECT_EQ(w->lblWaitTitle->foreColor(), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(w->m_CurrentScreen, 2);
    EXPECT_TRUE(Shown(w->picFrame[2]));
    EXPECT_FALSE(Shown(w->picFrame[3]));
    EXPECT_EQ(LogText(S("_WinHttp")).count(S("GetWinHttp ... <실패2>")), int(r.attempts));
    if (peer) {
      const auto connections = peer->Connections(r.attempts, 5000);
      ASSERT_EQ(connections.size(), r.attempts);
      if (r.mayHaveArrived) {
        EXPECT_TRUE(connections[0].received.contains("&phone=01012345678&"));
      }
    }
    // The next guest starts with the plain title again.
    w->Init_Form(false);
    EXPECT_EQ(w->lblWaitTitle->caption(), S("접수 완료"));
    w.reset();
    QFile::remove(PathOf(DailyLogName(clock_.now.date(), S("_WinHttp"))));
  }
}

TEST_F(SubmitTest, SuccessShowsTheCompletionAndCountsDown) {
  Make();
  Register();
  EXPECT_EQ(Paths(), QStringList{kRegister});
  EXPECT_EQ(w->m_CurrentScreen, 3);
  EXPECT_TRUE(Shown(w->picFrame[3]));
  EXPECT_TRUE(Shown(w->picFrame[2]));  // under the completion
  EXPECT_EQ(w->lblWaitTitle->caption(), S("접수 완료"));
  EXPECT_EQ(w->lblWaitSCM->caption(), S("접수되었습니다.\r\n순서가 되면 불러 드립니다."));
  EXPECT_EQ(w->lblCount->caption(), S("10"));
  EXPECT_TRUE(w->BTN3[1]->isEnabled());
  ASSERT_TRUE(w->Timer_Closer.isActive());
  EXPECT_EQ(w->Timer_Closer.interval(), 1000);
  w->Timer_Closer.stop();  // the test ticks it
  EXPECT_FALSE(w->picFrame[3]->picture().isNull());  // the dimmed copy

  for (int left = 9; left >= 1; --left) {
    w->Timer_Closer_Timer();
    EXPECT_EQ(w->lblCount->caption(), QString::number(left));
    EXPECT_EQ(w->m_CurrentScreen, 3);
  }
  Service().ClearRequests();
  w->Timer_Closer_Timer();
  EXPECT_EQ(w->m_CurrentScreen, 0);
  EXPECT_TRUE(Shown(w->picFrame[0]));
  EXPECT_FALSE(Shown(w->picFrame[3]));
  EXPECT_EQ(Tag(w->lblPhone[0]), S("010"));
  EXPECT_EQ(w->CMD3[11]->caption(), S("0"));
  // The reset's opening hours, the settings, then the switches.
  EXPECT_EQ(Paths(), (QStringList{kHours, kWaitLoad, kSwitches}));
  EXPECT_EQ(w->lbl현재대기팀수[0]->caption(), S("4"));  // one more team waiting
}

TEST_F(SubmitTest, OkResetsAtOnceAndTheCountdownEnds) {
  Make();
  Register();
  w->Timer_Closer.stop();
  w->Timer_Closer.start();
  Service().ClearRequests();
  Tap(w->BTN3[1]);
  EXPECT_FALSE(w->Timer_Closer.isActive());
  EXPECT_EQ(w->m_CurrentScreen, 0);
  EXPECT_EQ(Paths(), (QStringList{kHours, kWaitLoad}));
}

TEST_F(SubmitTest, RepeatedNumberShowsTheFailureAndPrintsNothing) {
  Make();
  G.m_PrintSlotName[0] = S("접수");
  G.m_PrintSlotPort[0] = S("COM9");
  Register();
  w->Timer_Closer.stop();
  const QString printed = LogText(S("_PRN"));
  EXPECT_FALSE(printed.isEmpty());
  // Next guest, same number.
  w->Init_Form(false);
  w->Load_Setting();
  boxes_.boxes.clear();
  const QByteArray before = FileBytes(DailyLogName(clock_.now.date(), S("_PRN")));
  Register();
  EXPECT_EQ(w->lblWaitTitle->caption(), S("접수 실패"));
  EXPECT_EQ(w->lblWaitSCM->caption(), S("이미 신청된 번호입니다."));
  EXPECT_EQ(FileBytes(DailyLogName(clock_.now.date(), S("_PRN"))), before);
  EXPECT_TRUE(boxes_.boxes.empty());  // no printer message either
  EXPECT_TRUE(w->Timer_Closer.isActive());
  EXPECT_TRUE(w->BTN3[1]->isEnabled());
  w->Timer_Closer.stop();
  // The countdown's reset restores the title.
  w->m_CloseCountdown = 1;
  w->Timer_Closer_Timer();
  EXPECT_EQ(w->lblWaitTitle->caption(), S("접수 완료"));
}

TEST_F(SubmitTest, RefusedRegistrationReturnsToThePartySize) {
  struct Row {
    const char* what;
    std::function<void(store::StoreService&)> fault;
  };
  const Row rows[] = {
      {"500", [](store::StoreService& s) { s.Fail500(kRegister, S("<h1>error</h1>")); }},
      {"other reply", [](store::StoreService& s) { s.OverrideReply(kRegister, S("실패")); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Make();
    r.fault(Service());
    Register();
    EXPECT_EQ(w->m_CurrentScreen, 2);
    EXPECT_FALSE(Shown(w->picFrame[3]));
    EXPECT_TRUE(Shown(w->picFrame[2]));
    EXPECT_FALSE(w->BTN3[1]->isEnabled());
    EXPECT_FALSE(w->Timer_Closer.isActive());
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, S("접수가 되지 않았습니다. 다시 시도해주세요."));
    boxes_.boxes.clear();
    // A counter tap makes OK usable again.
    Tap(w->CMD3[13]);
    EXPECT_TRUE(w->BTN3[1]->isEnabled());
    Service().ClearFaults();
  }
}

TEST_F(SubmitTest, SubmitIsOneRequestOnADoubleTap) {
  Make();
  w->picFrame[0]->hide();
  w->picFrame[2]->show();
  w->m_CurrentScreen = 2;
  Tap(w->CMD3[10]);
  SetTag(w->lblPhone[0], S("01055556666"));
  Service().ClearRequests();
  DoubleTap(w->BTN3[0]);
  EXPECT_EQ(Paths(), QStringList{kRegister});
}

TEST_F(RoadTest, HomeButtonDropsTheEntry) {
  Make();
  Tap(w->BTN[0]);
  TypeDigits(S("1234"));
  Road().BTN2_Click(13);  // 7 digits: warning; go to the screen by hand
  w->picFrame[1]->hide();
  w->picFrame[2]->show();
  w->m_CurrentScreen = 2;
  Tap(w->CMD3[1]);
  G.m_OrderCart = S("x◈1◈1◈1◈1");
  Service().ClearRequests();
  Tap(w->CMD[2]);
  EXPECT_EQ(w->m_CurrentScreen, 0);
  EXPECT_EQ(Tag(w->lblPhone[0]), S("010"));
  EXPECT_EQ(G.m_OrderCart, S(""));
  EXPECT_EQ(Paths(), (QStringList{kHours, kWaitLoad}));
}

// ---- Polls and the refresh

TEST_F(RoadTest, RefreshSendsItsFourRequestsInOrder) {
  Make();
  w->Timer_Refresh_Timer();
  EXPECT_EQ(Paths(), (QStringList{kWaitLoad, kSwitches, kWaitLoad, kHours}));
  EXPECT_EQ(w->lbl현재대기팀수[0]->caption(), S("3"));
  EXPECT_EQ(w->lbl예상대기시간[0]->caption(), S("21"));
  EXPECT_EQ(w->lbl예상대기시간[1]->caption(), S("21"));
}

// A waiting time beyond any number is no waiting time: never "inf" or "nan"
// on the screen.
TEST_F(RoadTest, AWaitingTimeBeyondAnyNumberShowsNoMinutes) {
  const QString e308 = S("1") + QString(308, u'0');
  const std::pair<const char*, QString> rows[] = {
      {"infinite", e308 + S("0시간")},
      {"not a number", e308 + S("시간 -") + e308 + S("시간")},  // infinity less infinity
  };
  for (const auto& [name, time] : rows) {
    SCOPED_TRACE(name);
    Make();
    Service().OverrideReply(kWaitLoad, S("count[3]count time[") + time + S("]time"));
    ASSERT_TRUE(Road().Load_Setting());
    EXPECT_TRUE(w->ssp예상대기시간_커버->isVisibleTo(w.get())) << "the cover shows for no minutes";
    G.m_PrevWaitLoadReply.clear();
    ASSERT_TRUE(Road().Load_WaitTime());
    EXPECT_EQ(w->lbl예상대기시간[0]->caption(), S("0"));
    EXPECT_EQ(w->lbl예상대기시간[1]->caption(), S("0"));
  }
}

TEST_F(RoadTest, RepeatedPollRepliesLogOneShortLine) {
  Make();
  G.m_PrevWaitLoadReply.clear();
  G.m_PrevHoursReply.clear();
  QFile::remove(PathOf(DailyLogName(clock_.now.date(), S("_WinHttp_1"))));
  QFile::remove(PathOf(DailyLogName(clock_.now.date(), QString())));
  Road().Load_WaitTime();
  Road().Load_매장운영시간();
  Road().Load_WaitTime();
  Road().Load_매장운영시간();
  const QString address = G.m_BaseURL + kWaitLoad + S("?ID=demo&PassWord=********");
  const QString hours = G.m_BaseURL + kHours + S("?ID=demo&PassWord=********");
  const QStringList poll = LogLines(S("_WinHttp_1"));
  ASSERT_GE(poll.size(), 6);
  EXPECT_EQ(poll[0], S("WaitLoad() ... ") + address);
  EXPECT_EQ(poll[1], S("WaitLoad() ... ResponseStr:"));
  EXPECT_EQ(poll[2], S("... count[3]count"));
  EXPECT_EQ(poll.filter(S("ResponseStr:")).size(), 3);  // the hours reply itself is not logged
  EXPECT_EQ(poll[poll.size() - 3], S("Load_매장운영시간() ... ") + hours);
  EXPECT_TRUE(poll[poll.size() - 2].startsWith(S("WaitLoad() ... ResponseStr: 직전과 동일. ")));
  EXPECT_TRUE(poll[poll.size() - 2].endsWith(S("ms 걸림.")));
  EXPECT_TRUE(poll.back().startsWith(S("Load_매장운영시간() ... ResponseStr: 직전과 동일. ")));
  QStringList general = LogLines();
  general.removeIf([](const QString& l) { return l.startsWith(S("  [frmMain")); });  // activation
  EXPECT_EQ(general, (QStringList{S("WaitLoad() ... ") + address, S("Load_매장운영시간() ... ") + hours}));
  EXPECT_FALSE(LogText(S("_WinHttp_1")).contains(S("demo1234")));
}

// A transport failure: the waiting time is not known (the cover shows), the
// count and the road's settings stay as the last reply left them.
TEST_F(RoadTest, SettingsLoadAfterATransportFailure) {
  Make();
  ASSERT_EQ(w->m_PersonTypes, 2);
  G.m_BaseURL = RefusedBaseUrl();
  w->lbl현재대기팀수[0]->setCaption(S("3"));
  w->m_AskPartySize = true;
  EXPECT_TRUE(w->Load_Setting());
  EXPECT_EQ(w->lbl현재대기팀수[0]->caption(), S("3"));  // kept
  EXPECT_TRUE(Shown(w->ssp예상대기시간_커버));
  EXPECT_FALSE(Shown(w->ssp상호2));
  EXPECT_EQ(w->m_PersonTypes, 2);
  EXPECT_TRUE(Shown(w->picFrame2[2]) || w->picFrame2[2]->isVisibleTo(w->picFrame[2]));
  EXPECT_EQ(w->m_WaitTableCount, 4);
  EXPECT_EQ(w->m_WaitMenu, S("Y"));
  EXPECT_TRUE(w->m_AskPartySize);
  EXPECT_TRUE(w->BTN2[13]->isHidden());
  EXPECT_FALSE(w->BTN2[14]->isHidden());
}

TEST_F(RoadTest, GateOffClosesAnIdleWindowButNotAGuestsScreen) {
  Make();
  Service().UpdateData([](store::StoreData& d) { d.switches[S("WaitYN")] = S("N"); });
  // A guest on the party-size screen is not interrupted.
  w->picFrame[0]->hide();
  w->picFrame[2]->show();
  w->m_CurrentScreen = 2;
  Tap(w->CMD3[10]);
  w->Timer_Refresh_Timer();
  EXPECT_FALSE(G.m_HoursGate);
  EXPECT_EQ(w->m_CurrentScreen, 2);
  EXPECT_FALSE(Shown(w->picFrame[4]));
  EXPECT_EQ(w->CMD3[11]->caption(), S("1"));
  // Back on the start screen the next tick resets and closes.
  w->Init_Form(false);
  ASSERT_TRUE(Shown(w->picFrame[4]));  // the reset already applies the gate
  w->picFrame[4]->hide();
  w->Timer_Refresh_Timer();
  EXPECT_TRUE(Shown(w->picFrame[4]));
  EXPECT_EQ(w->lb영업시간->caption(), S("영업시간 : 00:00 ~ 24:00"));
}

TEST_F(RoadTest, GateOnFollowsTheHoursAndTheNotice) {
  Service().UpdateData([](store::StoreData& d) {
    d.openTime = S("10");
    d.closeTime = S("26");
    d.closeMinute = S("30");
  });
  Make();
  ASSERT_TRUE(Shown(w->picFrame[4]));  // 09:05 is before the opening
  EXPECT_EQ(w->lb영업시간->caption(), S("영업시간 : 10:00 ~ 익일 02:30"));
  clock_.now.setTime(QTime(1, 59));
  w->Timer_Refresh_Timer();
  EXPECT_FALSE(Shown(w->picFrame[4]));
  EXPECT_FALSE(Shown(w->picFrame[6]));
  Service().UpdateData([](store::StoreData& d) { d.switches[S("WaitDirectin")] = S("Y"); });
  w->Timer_Refresh_Timer();
  EXPECT_TRUE(Shown(w->picFrame[6]));
  clock_.now.setTime(QTime(2, 31));
  w->Timer_Refresh_Timer();
  EXPECT_TRUE(Shown(w->picFrame[4]));
}

void OpenFrom10To2130(store::StoreService& service) {
  service.UpdateData([](store::StoreData& d) {
    d.openTime = S("10");
    d.closeTime = S("21");
    d.closeMinute = S("30");
  });
}

// What the guests see of the store's replies, for comparing before and
// after (each control by its own flag: the keys lie on the keypad's screen).
QStringList GuestsSee(MainWindow& w) {
  auto shown = [](QWidget* c) { return c->isHidden() ? S("hidden") : S("shown"); };
  return {S("closed ") + shown(w.picFrame[4]), S("notice ") + shown(w.picFrame[6]),
          S("hours ") + w.lb영업시간->caption(), S("teams ") + w.lbl현재대기팀수[0]->caption() + u'/' +
          w.lbl현재대기팀수[1]->caption(), S("minutes ") + w.lbl예상대기시간[0]->caption() + u'/' +
          w.lbl예상대기시간[1]->caption(), S("cover ") + shown(w.ssp예상대기시간_커버),
          S("submit key ") + shown(w.BTN2[13]), S("menu key ") + shown(w.BTN2[14]),
          S("party panel ") + QString::number(w.m_PersonTypes), S("menu road ") + w.m_WaitMenu,
          S("seating from ") + QString::number(w.m_WaitTableCount), S("prompt ") + w.lbl합석->caption(),
          S("message ") + w.lblWaitSCM->caption()};
}

// The store out of reach for a refresh: what the guests see stays as the
// last replies left it, on the start screen and on the party-size screen.
// The hours last read still close the store when their time comes, and a
// reply that carries them is applied again.
TEST_F(RoadTest, AnUnreachableRefreshChangesNothingGuestsSee) {
  OpenFrom10To2130(Service());
  clock_.now.setTime(QTime(12, 0));
  Make();
  const QString store = G.m_BaseURL;
  w->Timer_Refresh_Timer();
  const QStringList before = GuestsSee(*w);
  ASSERT_TRUE(before.contains(S("menu key shown")));
  ASSERT_TRUE(before.contains(S("minutes 21/21")));
  auto unreachableTick = [&] {
    G.m_BaseURL = RefusedBaseUrl();
    w->Timer_Refresh_Timer();
    G.m_BaseURL = store;
  };
  unreachableTick();
  // Only the waiting time is not known meanwhile: covered, as when the store names none.
  QStringList covered = before;
  covered.replaceInStrings(S("cover hidden"), S("cover shown"));
  EXPECT_EQ(GuestsSee(*w), covered) << "on the start screen";

  w->picFrame[0]->hide();
  w->picFrame[2]->show();
  w->m_CurrentScreen = 2;
  const QStringList partySize = GuestsSee(*w);
  unreachableTick();
  EXPECT_EQ(GuestsSee(*w), partySize) << "on the party-size screen";
  EXPECT_TRUE(Shown(w->picFrame[2]));

  clock_.now.setTime(QTime(21, 31));
  unreachableTick();
  EXPECT_TRUE(Shown(w->picFrame[4])) << "the hours last read close";
  EXPECT_EQ(w->lb영업시간->caption(), S("영업시간 : 10:00 ~ 21:30"));
  Service().UpdateData([](store::StoreData& d) { d.closeTime = S("23"); });
  w->Timer_Refresh_Timer();
  EXPECT_FALSE(Shown(w->picFrame[4])) << "the reply with the hours is applied";
}

// Until a reply has carried the opening hours, a reply without them closes
// nothing: neither the reset nor the refresh shows the closed screen.
TEST_F(RoadTest, NoReplyWithTheHoursYetClosesNothing) {
  OpenFrom10To2130(Service());  // 09:05: before the opening
  store::Fault silent;
  silent.body = QByteArray();
  Service().SetFault(QString::fromUtf16(페이지::functioncheck), silent);
  Make();
  EXPECT_FALSE(Shown(w->picFrame[4])) << w->lb영업시간->caption().toStdString();
  w->Timer_Refresh_Timer();
  EXPECT_FALSE(Shown(w->picFrame[4])) << w->lb영업시간->caption().toStdString();
  Service().ClearFaults();
  w->Timer_Refresh_Timer();
  EXPECT_TRUE(Shown(w->picFrame[4]));
  EXPECT_EQ(w->lb영업시간->caption(), S("영업시간 : 10:00 ~ 21:30"));
}

// Closing time comes while a guest stands at the party-size screen: the
// closed screen comes over it; the counts, the counter panel and the
// settings the guest counts by stay as they were.
TEST_F(RoadTest, ClosingHoursCoverThePartySizeScreen) {
  OpenFrom10To2130(Service());
  clock_.now.setTime(QTime(21, 20));
  Make();
  ASSERT_FALSE(Shown(w->picFrame[4]));
  Tap(w->BTN[0]);
  TypeDigits(S("12345678"));
  Picker().onShow = [](test::FakePicker&) {
    G.m_OrderCart = S("김치찌개◈1◈1◈9000◈9000");
    G.m_OrderSelected = true;
  };
  Tap(w->BTN2[14]);
  ASSERT_EQ(w->m_CurrentScreen, 2);
  Tap(w->CMD3[10]);
  Service().UpdateData([](store::StoreData& d) {
    d.reception[S("persontypes")] = S("1");
    d.reception[S("WaitTableCount")] = S("1");
  });
  clock_.now.setTime(QTime(21, 31));
  w->Timer_Refresh_Timer();
  EXPECT_TRUE(Shown(w->picFrame[4]));
  EXPECT_EQ(w->lb영업시간->caption(), S("영업시간 : 10:00 ~ 21:30"));
  EXPECT_EQ(w->m_CurrentScreen, 2);
  EXPECT_EQ(w->m_PersonTypes, 2);
  EXPECT_EQ(w->m_WaitTableCount, 4);
  EXPECT_FALSE(Shown(w->picFrame2[1]));
  EXPECT_EQ(w->CMD3[11]->caption(), S("1"));
  // A tap where the submit button lies reaches the closed screen.
  Service().ClearRequests();
  Tap(w->BTN3[0]);
  Tap(w->CMD3[10]);
  EXPECT_TRUE(Service().Registrations().empty());
  EXPECT_EQ(w->CMD3[11]->caption(), S("1"));
  // The next morning the closed screen goes again.
  clock_.now = clock_.now.addDays(1);
  clock_.now.setTime(QTime(10, 0));
  w->Timer_Refresh_Timer();
  EXPECT_FALSE(Shown(w->picFrame[4]));
  EXPECT_TRUE(Shown(w->picFrame[2]));
}

// The completion screen stays up after closing time: its countdown ends
// within seconds with a reset, which closes.
TEST_F(SubmitTest, ClosingHoursWaitForTheCompletionCountdown) {
  OpenFrom10To2130(Service());
  clock_.now.setTime(QTime(21, 29));
  Make();
  Register();
  ASSERT_EQ(w->m_CurrentScreen, 3);
  w->Timer_Closer.stop();
  clock_.now.setTime(QTime(21, 31));
  w->Timer_Refresh_Timer();
  EXPECT_FALSE(Shown(w->picFrame[4]));
  EXPECT_TRUE(Shown(w->picFrame[3]));
  w->m_CloseCountdown = 1;
  w->Timer_Closer_Timer();
  EXPECT_EQ(w->m_CurrentScreen, 0);
  EXPECT_TRUE(Shown(w->picFrame[4]));
}

// The refresh leaves the completion screen as the guest sees it: its
// message and countdown, and the settings the printing reads.
TEST_F(SubmitTest, RefreshLeavesTheCompletionScreenAlone) {
  Make();
  G.m_PrintSlotName[0] = S("접수");
  G.m_PrintSlotPort[0] = S("COM9");
  Register();
  w->Timer_Closer.stop();
  w->Init_Form(false);
  w->Load_Setting();
  Register();  // "이미"
  w->Timer_Closer.stop();
  ASSERT_EQ(w->lblWaitSCM->caption(), S("이미 신청된 번호입니다."));
  for (int i = 0; i < 4; ++i) w->Timer_Closer_Timer();
  Service().UpdateData([](store::StoreData& d) { d.reception[S("persontypes")] = S("0"); });
  w->Timer_Refresh_Timer();
  EXPECT_EQ(w->lblWaitTitle->caption(), S("접수 실패"));
  EXPECT_EQ(w->lblWaitSCM->caption(), S("이미 신청된 번호입니다."));
  EXPECT_EQ(w->lblCount->caption(), S("6"));
  EXPECT_EQ(w->m_PersonTypes, 2);
  EXPECT_FALSE(Shown(w->picFrame2[0]));
  EXPECT_EQ(w->m_CurrentScreen, 3);
  // The waiting figures still follow the service.
  EXPECT_EQ(w->lbl현재대기팀수[0]->caption(), S("4"));
  // Once the guest has gone, the next load applies everything.
  w->m_CloseCountdown = 1;
  w->Timer_Closer_Timer();
  EXPECT_EQ(w->m_PersonTypes, 0);
}


// A submit tapped while the refresh waits for the store waits in the queue
// until the refresh is done (it lets no tap in where it shows the figures
// blanked for its request): the ticket carries the figures the guest was
// shown.
TEST_F(SubmitTest, ASubmitTappedDuringTheRefreshPrintsTheWaitingTimeTheGuestSaw) {
  Make();
  G.m_PrintWaitTime = true;
  G.m_PrintSlotName[0] = S("접수");
  G.m_PrintSlotPort[0] = S("COM9");
  Tap(w->BTN[0]);
  TypeDigits(S("12345678"));
  Tap(w->BTN2[13]);
  Tap(w->CMD3[10]);
  const QString shown = w->lbl예상대기시간[0]->caption();
  ASSERT_FALSE(shown.isEmpty());
  QueueTap(w->BTN3[0]);
  w->Timer_Refresh_Timer();
  ASSERT_EQ(w->m_CurrentScreen, 2) << "the submit ran inside the refresh";
  QCoreApplication::processEvents();
  ASSERT_EQ(w->m_CurrentScreen, 3) << "the submit tapped meanwhile was lost";
  const QString ticket = LogText(S("_PRN"));
  EXPECT_TRUE(ticket.contains(S("대기시간: 약 ") + shown + S("분"))) << ticket.toStdString();
}

// When the refresh's reply carries no figures, it puts back those it had
// blanked for its request, but not over figures written since: the
// completion countdown can end where the refresh lets window events run, and
// its reset loads newer ones.
TEST_F(SubmitTest, AFigurelessRefreshPutsBackOnlyWhatNothingHasWrittenSince) {
  Make();
  Register();
  ASSERT_EQ(w->m_CurrentScreen, 3);
  w->m_CloseCountdown = 1;
  const QString before = w->lbl현재대기팀수[0]->caption();
  QString loaded;
  const auto later = [&](std::function<void()> f) {
    QMetaObject::invokeMethod(w.get(), std::move(f), Qt::QueuedConnection);
  };
  // Run where the refresh lets pending events through, in this order.
  later([&] { Service().UpdateData([&](store::StoreData& d) { d.waitingTeams += 3; }); });
  later([&] {
    w->Timer_Closer_Timer();
    loaded = w->lbl현재대기팀수[0]->caption();
  });
  later([&] { Service().OverrideReply(kWaitLoad, S("<html>busy</html>"), 200, 1); });
  w->Timer_Refresh_Timer();
  ASSERT_EQ(w->m_CurrentScreen, 0) << "the countdown did not end inside the refresh";
  ASSERT_NE(loaded, before);
  EXPECT_EQ(w->lbl현재대기팀수[0]->caption(), loaded);
  EXPECT_EQ(w->lbl현재대기팀수[1]->caption(), loaded);
}

// Taps made while the kiosk is busy wait in the queue until it lets window
// events in. The submit copies the screen beneath its completion panel
// without letting any in: a tap queued behind the submit lands on the
// completion panel, not on the party-size screen under the copy, so the
// registration goes out as it was submitted.
TEST_F(SubmitTest, TapsQueuedBehindTheSubmitDoNotRunUnderIt) {
  for (const bool home : {true, false}) {
    SCOPED_TRACE(home ? "the home button" : "a counter");
    const QString digits = home ? S("12345678") : S("87654321");
    Make();
    Tap(w->BTN[0]);
    TypeDigits(digits);
    Tap(w->BTN2[13]);
    Tap(w->CMD3[10]);
    QueueTap(home ? static_cast<QWidget*>(w->CMD[2]) : w->CMD3[10]);
    const size_t before = Service().Registrations().size();
    Road().BTN3_Click(0);  // the submit's tap, handled before the queued one
    ASSERT_EQ(Service().Registrations().size(), before + 1);
    EXPECT_EQ(Service().Registrations().back().phone, S("010") + digits);
    EXPECT_EQ(Service().Registrations().back().personcount,
              S("<persontype>2</persontype><big>1</big><small>0</small>"));
    EXPECT_EQ(w->m_CurrentScreen, 3);
    EXPECT_TRUE(w->Timer_Closer.isActive());
    w.reset();
  }
}

// In the wide layout the menu key dims the keypad before the picker opens:
// a keypad tap queued behind the key does not change the number it has
// checked.
TEST_F(RoadTest, AKeypadTapQueuedBehindTheMenuKeyLeavesTheCheckedNumber) {
  Make(1);
  Picker(true).onShow = [](test::FakePicker&) {
    G.m_OrderCart = S("김치찌개◈1◈1◈9000◈9000");
    G.m_OrderSelected = true;
  };
  Tap(w->BTN[0]);
  TypeDigits(S("12345678"));
  QueueTap(w->BTN2[12]);  // clear
  Road().BTN2_Click(14);  // the menu key's tap, handled before the queued one
  EXPECT_EQ(w->m_CurrentScreen, 2);
  EXPECT_EQ(Tag(w->lblPhone[0]), S("01012345678"));
  EXPECT_EQ(Tag(w->lblPhone[1]), S("01012345678"));
}

// The window reset under the picker (the refresh closed the kiosk meanwhile)
// ends the guest's road there: the cart handed back belongs to a guest who
// is gone, and nothing is registered with the number the reset cleared.
TEST_F(RoadTest, AResetUnderThePickerEndsTheRoad) {
  Service().UpdateData([](store::StoreData& d) { d.reception[S("waitnotpersonuseYN")] = S("Y"); });
  Make();
  ASSERT_FALSE(w->m_AskPartySize);
  Picker().onShow = [&](test::FakePicker&) {
    Service().UpdateData([](store::StoreData& d) { d.switches[S("WaitYN")] = S("N"); });
    w->Timer_Refresh_Timer();
    ASSERT_TRUE(Shown(w->picFrame[4]));
    G.m_OrderCart = S("김치찌개◈1◈1◈9000◈9000");
    G.m_OrderSelected = true;
  };
  Tap(w->BTN[0]);
  TypeDigits(S("12345678"));
  Tap(w->BTN2[14]);
  EXPECT_TRUE(Service().Registrations().empty());
  EXPECT_EQ(G.m_OrderCart, S(""));
  EXPECT_FALSE(G.m_OrderSelected);
  EXPECT_EQ(w->m_CurrentScreen, 0);
  EXPECT_TRUE(Shown(w->picFrame[4]));
  EXPECT_FALSE(w->SetNum_Frame[0]->isVisibleTo(w->picList));
}

}  // namespace
}  // namespace kiosk
