// Taps and keys made while the kiosk is held (a slow store, a wait of its
// own) wait in the queue, as the window system queues them. Every place in
// the windows that lets pending events run in the middle of a procedure has
// a row here: taps queued behind it on what a guest or operator can reach at
// that moment must not run inside it, and once it is done they act on the
// screen that is up, one tap after the other; one that reaches a window that
// is hidden, closed or under a modal one does nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <atomic>
#include <functional>
#include <thread>

#include "admin/frm_admin_auth.h"
#include "admin/frm_setting.h"
#include "admin/modal.h"
#include "common/ini.h"
#include "common/installation.h"
#include "common/state.h"
#include "common/store_pages.h"
#include "menu/item_dialog_opener.h"
#include "menu/item_dialogs.h"
#include "menu/menu_picker_window.h"
#include "menu/menu_table.h"
#include "platform/program_end.h"
#include "platform/user_settings.h"
#include "reception/cart_format.h"
#include "road_fixture.h"
#include "startup/frm_login.h"
#include "startup/main_entry.h"
#include "support/pty_pair.h"
#include "support/system_input.h"
#include "support/wait_until.h"

namespace kiosk {
namespace {

QString S(const char* t) { return QString::fromUtf8(t); }
const QString kLogins = QString::fromUtf16(페이지::logins);
const QString kCategories = QString::fromUtf16(페이지::categoryloading);
const QString kRegister = QString::fromUtf16(페이지::QuandrelP);
const QString kLine = S("김치찌개◈1◈1◈9000◈9000");
const QString kSecondLine = S("만두◈1◈1◈5000◈5000");

// A window over `over`, modal as the pickers, the item dialogs and the PIN
// pad are. Its showing lets the queue run as their own event loops do: what
// was queued for the windows under it is dropped there.
class ModalStandIn {
 public:
  explicit ModalStandIn(QWidget* over) {
    cover_.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    cover_.setWindowModality(Qt::ApplicationModal);
    cover_.setGeometry(over->window()->geometry());
    cover_.show();
    QCoreApplication::processEvents();
  }
  ~ModalStandIn() { cover_.hide(); }

 private:
  QWidget cover_;
};

// Item dialogs as the picker opens them: modal over it, adding `line`.
class StandInDialogs : public ItemDialogOpener {
 public:
  int opened = 0;
  QString line = kSecondLine;
  std::function<void()> asItCloses;  // a touch made as it closes
  void Open(const ItemDialogCall& call, QString& cart) override {
    ++opened;
    {
      const ModalStandIn dialog(call.picker);
      cart = AppendCartLine(cart, line);
    }
    if (asItCloses) asItCloses();
  }
};

class QueuedInputTest;
struct QueuedRow {
  const char* name;
  std::function<void(QueuedInputTest&)> body;
};

class QueuedInputTest : public test::RoadTest, public testing::WithParamInterface<QueuedRow> {
 public:
  void SetUp() override {
    RoadTest::SetUp();
    SetUserConfigFolder(PathOf(S("user/fsPelvo")));
    SetEndProgramHandler([this](int code) { ended.push_back(code); });
    G.m_AdminPIN = S("4321");
    G.m_MenuImagePath = PathOf(S("menu_img"));
    SetItemDialogOpener(&dialogs);
  }
  void TearDown() override {
    SetModalDriver(nullptr);
    SetItemDialogOpener(nullptr);
    picker.reset();
    UnloadSettingsWindow();
    DestroyAllForms();
    SetEndProgramHandler(nullptr);
    SetUserConfigFolder(QString());
    RoadTest::TearDown();
  }

  // Lets the event loop take what is queued: the taps made meanwhile.
  static void Drain() { test::DeliverQueuedInput(); }
  // The party-size screen with one adult, on the submit road.
  void PartySize(int layout = 0) {
    Service().UpdateData([](store::StoreData& d) { d.reception[S("WaitMenu")] = S("N"); });
    Make(layout);
    Tap(w->BTN[0]);
    TypeDigits(S("12345678"));
    Tap(w->BTN2[13]);
    ASSERT_EQ(w->m_CurrentScreen, 2);
    Tap(w->CMD3[10]);
  }
  // The party-size screen of the pre-order road with the order panel, the
  // picker's hand-back already in the cart.
  void PreOrdered(int layout) {
    Make(layout);
    Picker(layout == 1).onShow = [](test::FakePicker&) {
      G.m_OrderCart = kLine;
      G.m_OrderSelected = true;
    };
    Tap(w->BTN[0]);
    TypeDigits(S("12345678"));
    Tap(w->BTN2[14]);
    ASSERT_EQ(w->m_CurrentScreen, 2);
    ASSERT_TRUE(Shown(w->lbl메뉴추가));
    Tap(w->CMD3[10]);
  }
  // The completion screen of a registered guest, counting down.
  void Completed() {
    PartySize();
    Tap(w->BTN3[0]);
    ASSERT_EQ(w->m_CurrentScreen, 3);
    ASSERT_TRUE(w->Timer_Closer.isActive());
  }
  size_t Registrations() const { return service_->Registrations().size(); }
  QString Count(int index) const { return w->CMD3[size_t(index)]->caption(); }

  // The wide picker, modal over the window, hands back its cart with the
  // second line added.
  void WidePickerAddsTheSecondLine() {
    Picker(true).onShow = [this](test::FakePicker& p) {
      const ModalStandIn picker(w.get());
      G.m_OrderCart = AppendCartLine(p.m_SELECTED, kSecondLine);
      G.m_OrderSelected = true;
    };
  }
  // The login window shown and filled in with the store's account, before
  // its button is tapped.
  LoginWindow& FilledLogin() {
    LoginWindow& login = LoginForm();
    login.show();
    login.m_FirstActivated = true;
    login.Form_Activate();
    login.ID->setText(S("demo"));
    login.PW->setText(S("demo1234"));
    Service().ClearRequests();
    return login;
  }

  // The PIN pad's visits, each driven by `pad` while it is up; the settings
  // window closes at once.
  void DrivePads(std::function<void(AdminPinPad&)> pad) {
    SetModalDriver([this, pad](QWidget& shown) {
      // The pad's own loop starts by taking what is queued.
      QCoreApplication::processEvents();
      if (auto* p = dynamic_cast<AdminPinPad*>(&shown)) {
        ++pads;
        p->Form_Activate();
        pad(*p);
      } else if (auto* settings = dynamic_cast<SettingsWindow*>(&shown)) {
        ++settingsShown;
        settings->lblTerminate_Click();
      }
    });
  }
  static void Type(AdminPinPad& pad, const QString& digits) {
    for (QChar c : digits) pad.CMD_Click(c.digitValue());
  }

  // The real picker of the narrow layout, its catalogue read from the store
  // and the cart holding one line.
  MenuSelectWindow& OpenPicker() {
    picker = std::make_unique<MenuSelectWindow>(false);
    picker->m_SELECTED = kLine;
    picker->m_FirstActivated = true;
    picker->show();
    picker->Form_Activate();
    EXPECT_FALSE(picker->picMenu[0]->tag.isEmpty()) << "no catalogue";
    EXPECT_TRUE(picker->Timer3.isActive());
    return *picker;
  }

  // Taps made while the request for `path` holds the window: they are
  // queued from another thread once the store has it.
  class TapsDuring {
   public:
    TapsDuring(QueuedInputTest& t, const QString& path, std::vector<QWidget*> controls) {
      for (QWidget* c : controls) taps_.push_back(test::TapOf(c));
      const size_t before = t.Service().RequestsFor(path).size();
      t.Service().Stall(path, 500, 1);
      thread_ = std::thread([&t, path, before, this] {
        while (!stop_ && t.Service().RequestsFor(path).size() <= before)
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (stop_) return;
        for (const test::SystemTap& tap : taps_) tap.Queue();
        queued_ = true;
      });
    }
    ~TapsDuring() {
      stop_ = true;
      thread_.join();
    }
    bool queued() const { return queued_; }

   private:
    std::vector<test::SystemTap> taps_;
    std::atomic<bool> stop_{false}, queued_{false};
    std::thread thread_;
  };

  std::vector<int> ended;
  int pads = 0, settingsShown = 0;
  StandInDialogs dialogs;
  std::unique_ptr<MenuSelectWindow> picker;
  using RoadTest::At;
  using RoadTest::Make;
  using RoadTest::Picker;
  using RoadTest::QueueTap;
  using RoadTest::Road;
  using RoadTest::Service;
  using RoadTest::Shown;
  using RoadTest::Tap;
  using RoadTest::TypeDigits;
  using RoadTest::clock_;
  using RoadTest::w;
  using KioskTest::LogText;
  using KioskTest::PathOf;
};

void PrintTo(const QueuedRow& row, std::ostream* out) { *out << row.name; }

TEST_P(QueuedInputTest, RunsNoProcedureInsideAnother) { GetParam().body(*this); }

const QueuedRow kRows[] = {
    // The refresh shows its figures blanked while its request waits.
    {"TheRefreshWhereItBlanksTheFigures",
     [](QueuedInputTest& t) {
       t.PartySize();
       t.QueueTap(t.w->BTN3[0]);
       t.w->Timer_Refresh_Timer();
       EXPECT_EQ(t.Registrations(), 0u) << "the submit ran inside the refresh";
       EXPECT_EQ(t.w->m_CurrentScreen, 2);
       t.Drain();
       ASSERT_EQ(t.Registrations(), 1u);
       EXPECT_EQ(t.Service().Registrations()[0].phone, S("01012345678"));
       EXPECT_EQ(t.w->m_CurrentScreen, 3);
     }},
    {"TheRefreshWhereItBlanksTheFiguresAndTheHomeButton",
     [](QueuedInputTest& t) {
       t.PartySize();
       t.QueueTap(t.w->CMD[2]);
       t.w->Timer_Refresh_Timer();
       EXPECT_EQ(t.w->m_CurrentScreen, 2) << "the home button ran inside the refresh";
       t.Drain();
       EXPECT_EQ(t.w->m_CurrentScreen, 0);
       EXPECT_EQ(Tag(t.w->lblPhone[0]), S("010"));
     }},
    // The submit lets the completion panel be drawn before its request: the
    // OK tapped then acts once the guest is registered.
    {"TheSubmitBeforeItsRequest",
     [](QueuedInputTest& t) {
       t.PartySize();
       t.QueueTap(t.w->BTN3[1]);
       t.Road().BTN3_Click(0);
       EXPECT_EQ(t.Registrations(), 1u);
       EXPECT_EQ(t.w->m_CurrentScreen, 3);
       EXPECT_TRUE(t.w->Timer_Closer.isActive()) << "the OK ran inside the submit";
       t.Drain();
       EXPECT_EQ(t.w->m_CurrentScreen, 0) << "the OK tapped meanwhile was lost";
       EXPECT_EQ(t.Registrations(), 1u);
     }},
    // The print sender's waits (a line drained, the pause between printers).
    {"ThePrintSendersWaits",
     [](QueuedInputTest& t) {
       test::PtyPair printer;
       ASSERT_TRUE(printer.ok());
       WriteIni(QString::fromUtf16(설치키::직렬), S("COM1"), printer.path(), InstallationFile());
       G.m_PrintSlotName[0] = S("접수");
       G.m_PrintSlotPort[0] = S("COM1");
       G.m_BaudRate = 9600;
       t.PartySize();
       {
         const QueuedInputTest::TapsDuring during(t, kRegister, {t.w->BTN3[1]});
         t.Road().BTN3_Click(0);
         ASSERT_TRUE(during.queued());
       }
       EXPECT_EQ(t.w->m_CurrentScreen, 3) << "the OK ran inside the printing";
       EXPECT_TRUE(t.w->Timer_Closer.isActive());
       EXPECT_FALSE(printer.ReadAvailable().isEmpty()) << "no ticket";
       t.Drain();
       EXPECT_EQ(t.w->m_CurrentScreen, 0) << "the OK tapped meanwhile was lost";
     }},
    // The completion countdown's tick lets its number be drawn.
    {"TheCompletionCountdownsTick",
     [](QueuedInputTest& t) {
       t.Completed();
       t.QueueTap(t.w->BTN3[1]);
       t.w->Timer_Closer_Timer();
       EXPECT_EQ(t.w->m_CurrentScreen, 3) << "the OK ran inside the tick";
       EXPECT_EQ(t.w->m_CloseCountdown, 9);
       t.Drain();
       EXPECT_EQ(t.w->m_CurrentScreen, 0);
       EXPECT_FALSE(t.w->Timer_Closer.isActive());
     }},
    // The menu key's road redraws the order list after the picker, with a
    // wait between: a counter tapped as the picker closed counts after it.
    {"TheMenuKeyAfterThePicker",
     [](QueuedInputTest& t) {
       t.Make();
       t.Picker().onShow = [&t](test::FakePicker&) {
         { const ModalStandIn picker(t.w.get()); }
         G.m_OrderCart = kLine;
         G.m_OrderSelected = true;
         t.QueueTap(t.w->CMD3[10]);
       };
       t.Tap(t.w->BTN[0]);
       t.TypeDigits(S("12345678"));
       t.Road().BTN2_Click(14);
       EXPECT_EQ(t.w->m_CurrentScreen, 2);
       EXPECT_EQ(t.Count(11), S("0")) << "the counter ran inside the menu key";
       t.Drain();
       EXPECT_EQ(t.Count(11), S("1"));
       EXPECT_EQ(G.m_OrderCart, kLine);
     }},
    // The order panel's menu button (wide layout) lets the window be drawn
    // before its backdrop: a submit or home tapped behind it falls under the
    // picker, and the picker's cart is the guest's.
    {"TheMenuButtonsBackdropAndTheSubmit",
     [](QueuedInputTest& t) {
       t.PreOrdered(1);
       t.WidePickerAddsTheSecondLine();
       t.QueueTap(t.w->BTN3[0]);
       t.w->lbl메뉴추가_Click();
       t.Drain();
       EXPECT_EQ(t.Registrations(), 0u) << "the submit ran inside the menu button";
       EXPECT_EQ(t.w->m_CurrentScreen, 2);
       EXPECT_EQ(G.m_OrderCart, AppendCartLine(kLine, kSecondLine));
       t.Tap(t.w->BTN3[0]);
       ASSERT_EQ(t.Registrations(), 1u);
       EXPECT_TRUE(t.Service().Registrations()[0].menu.contains(S("만두")));
     }},
    {"TheMenuButtonsBackdropAndTheHomeButton",
     [](QueuedInputTest& t) {
       t.PreOrdered(1);
       t.WidePickerAddsTheSecondLine();
       t.QueueTap(t.w->CMD[2]);
       t.w->lbl메뉴추가_Click();
       t.Drain();
       EXPECT_EQ(t.w->m_CurrentScreen, 2) << "the home button ran inside the menu button";
       EXPECT_EQ(Tag(t.w->lblPhone[1]), S("01012345678"));
       EXPECT_EQ(G.m_OrderCart, AppendCartLine(kLine, kSecondLine));
     }},
    // The menu button redraws the order list after the picker, with a wait.
    {"TheMenuButtonAfterThePicker",
     [](QueuedInputTest& t) {
       t.PreOrdered(0);
       t.Picker().onShow = [&t](test::FakePicker& p) {
         { const ModalStandIn picker(t.w.get()); }
         G.m_OrderCart = AppendCartLine(p.m_SELECTED, kSecondLine);
         G.m_OrderSelected = true;
         t.QueueTap(t.w->CMD3[10]);
       };
       t.w->lbl메뉴추가_Click();
       EXPECT_EQ(t.Count(11), S("1")) << "the counter ran inside the menu button";
       t.Drain();
       EXPECT_EQ(t.Count(11), S("2"));
     }},
    // The settings corner (wide layout) lets the window be drawn before its
    // backdrop: a second tap on the corner falls under the PIN pad.
    {"TheSettingsCornersBackdrop",
     [](QueuedInputTest& t) {
       t.Make(1);
       t.Tap(t.w->BTN[0]);
       t.DrivePads([](AdminPinPad& pad) {
         QueuedInputTest::Type(pad, S("4321"));
         pad.CMD_Click(14);
       });
       t.QueueTap(t.w->lblConfig[1]);
       t.w->lblConfig_Click(1);
       t.Drain();
       EXPECT_EQ(t.pads, 1) << "a second visit ran inside the first";
       EXPECT_EQ(t.settingsShown, 1);
       EXPECT_EQ(LoadedSettingsWindow(), nullptr);
       EXPECT_TRUE(t.w->picFrame[5]->isHidden());
     }},
    {"TheStartScreensLogo",
     [](QueuedInputTest& t) {
       t.Make(1);
       t.DrivePads([](AdminPinPad& pad) {
         QueuedInputTest::Type(pad, S("4321"));
         pad.CMD_Click(14);
       });
       t.QueueTap(t.w->picLogo);
       t.w->picLogo_Click();
       t.Drain();
       EXPECT_EQ(t.pads, 1) << "a second visit ran inside the first";
       EXPECT_EQ(t.settingsShown, 1);
     }},
    {"TheExitCornersBackdrop",
     [](QueuedInputTest& t) {
       t.Make(1);
       t.Tap(t.w->BTN[0]);
       t.DrivePads([](AdminPinPad& pad) { pad.CMD_Click(12); });
       t.QueueTap(t.w->lblTerminate[1]);
       t.w->lblTerminate_Click(1);
       t.Drain();
       EXPECT_EQ(t.pads, 1) << "a second pad ran inside the first";
       EXPECT_TRUE(t.ended.empty());
       EXPECT_TRUE(t.w->picFrame[5]->isHidden());
     }},
    // The PIN pad lets the screen be drawn once it has hidden itself: a key
    // tapped behind its cancel reaches a closed pad.
    {"ThePinPadsClose",
     [](QueuedInputTest& t) {
       t.Make();
       t.DrivePads([&t](AdminPinPad& pad) {
         QueuedInputTest::Type(pad, S("432"));
         test::QueueSystemTap(pad.CMD[1]);
         pad.CMD_Click(12);
         EXPECT_TRUE(t.ended.empty()) << "the key ran inside the pad's close";
       });
       t.w->lblTerminate_Click(0);
       t.Drain();
       EXPECT_TRUE(t.ended.empty()) << "a key reached the closed pad";
     }},
    // The exit pad's time-out tick lets the screen be drawn, before it
    // closes the pad and after it shows the seconds left.
    {"ThePinPadsTimeOut",
     [](QueuedInputTest& t) {
       t.Make();
       t.DrivePads([&t](AdminPinPad& pad) {
         QueuedInputTest::Type(pad, S("432"));
         test::QueueSystemTap(pad.CMD[1]);
         t.clock_.ticks += 16000;
         pad.Close_Timer_Timer();
         EXPECT_TRUE(t.ended.empty()) << "the key ran inside the time-out";
         EXPECT_FALSE(pad.isVisible());
       });
       t.w->lblTerminate_Click(0);
       t.Drain();
       EXPECT_TRUE(t.ended.empty()) << "a key reached the closed pad";
     }},
    {"ThePinPadsSecondsLeft",
     [](QueuedInputTest& t) {
       t.Make();
       t.DrivePads([&t](AdminPinPad& pad) {
         QueuedInputTest::Type(pad, S("432"));
         test::QueueSystemTap(pad.CMD[1]);
         pad.Close_Timer_Timer();
         EXPECT_TRUE(t.ended.empty()) << "the key ran inside the tick";
         EXPECT_EQ(pad.EntryLength(), 3);
         QueuedInputTest::Drain();
         EXPECT_EQ(t.ended, std::vector<int>{0}) << "the key tapped meanwhile was lost";
       });
       t.w->lblTerminate_Click(0);
     }},
    // The picker lets the screen be drawn once it has hidden itself: a tile
    // tapped behind 선택완료 or cancel reaches a closed picker.
    {"ThePickersHandBack",
     [](QueuedInputTest& t) {
       t.Make();
       MenuSelectWindow& p = t.OpenPicker();
       t.QueueTap(p.picMenu[0]);
       p.CmdLabel_Click(7);
       t.Drain();
       EXPECT_EQ(t.dialogs.opened, 0) << "a tile opened its dialog after the picker closed";
       EXPECT_FALSE(p.isVisible());
       EXPECT_FALSE(p.Timer3.isActive());
       EXPECT_TRUE(G.m_OrderSelected);
       EXPECT_EQ(G.m_OrderCart, kLine);
     }},
    {"ThePickersCancel",
     [](QueuedInputTest& t) {
       t.Make();
       MenuSelectWindow& p = t.OpenPicker();
       t.QueueTap(p.picMenu[0]);
       p.CmdLabel_Click(6);
       t.Drain();
       EXPECT_EQ(t.dialogs.opened, 0) << "a tile opened its dialog after the picker closed";
       EXPECT_FALSE(p.Timer3.isActive());
       EXPECT_FALSE(G.m_OrderSelected);
     }},
    // A tile touch lets the picker be drawn under its shadow before the item
    // dialog: a line deleted behind it falls under the dialog.
    {"TheTileTouchBeforeTheDialog",
     [](QueuedInputTest& t) {
       t.Make();
       MenuSelectWindow& p = t.OpenPicker();
       t.QueueTap(p.SetNum_Frame[0]->Set_Delete);
       p.picMenu_Click(0);
       t.Drain();
       EXPECT_EQ(t.dialogs.opened, 1);
       EXPECT_EQ(p.m_SELECTED, AppendCartLine(kLine, kSecondLine)) << "the delete ran inside the tile touch";
     }},
    // ... and after the dialog has closed: 선택완료 tapped as it closed
    // hands the cart back once the touch is done.
    {"TheTileTouchAfterTheDialog",
     [](QueuedInputTest& t) {
       t.Make();
       MenuSelectWindow& p = t.OpenPicker();
       t.dialogs.asItCloses = [&p] { test::QueueSystemTap(p.CmdLabel[7]); };
       p.picMenu_Click(0);
       EXPECT_TRUE(p.isVisible()) << "선택완료 ran inside the tile touch";
       t.Drain();
       EXPECT_FALSE(p.isVisible());
       EXPECT_FALSE(p.Timer3.isActive()) << "the countdown runs on a closed picker";
       EXPECT_TRUE(G.m_OrderSelected);
       EXPECT_EQ(G.m_OrderCart, AppendCartLine(kLine, kSecondLine));
     }},
    // An item dialog waits a moment after its add, then closes and lets the
    // picker be drawn: a quantity tapped behind the add changes nothing.
    {"TheItemDialogsClose",
     [](QueuedInputTest& t) {
       t.Make();
       MenuSelectWindow& p = t.OpenPicker();
       int row = -1;
       for (int r = 0; r < m_MenuTable.RowCount(); ++r)
         if (m_MenuTable.Cell(r, 메뉴열::num) == p.picMenu[0]->tag) row = r;
       ASSERT_GE(row, 0);
       QString cart = kLine;
       PlainItemDialog d(ItemDialogHost{p.pos(), p.imgList[2], &cart});
       d.m_SRL = p.picMenu[0]->tag;
       d.m_메뉴IDX = QString::number(row);
       d.Form_Activate();
       d.show();
       test::QueueSystemTap(d.SetNum_Add[1]);
       d.CmdLabel_Click(3);
       EXPECT_EQ(cart.count(S("◈◈◈")), 1) << "the add did not add its line";
       t.Drain();
       EXPECT_TRUE(d.unloaded());
       EXPECT_EQ(cart.count(S("◈◈◈")), 1) << "a second line";
     }},
    // The login window lets its waiting picture be drawn before the request,
    // and the screen after it has hidden itself: a second login tapped meanwhile
    // reaches a closed window.
    {"TheLoginBeforeItsRequest",
     [](QueuedInputTest& t) {
       LoginWindow& login = t.FilledLogin();
       test::QueueSystemTap(login.lblLogin);
       login.lblLogin_Click();
       t.Drain();
       EXPECT_EQ(t.Service().RequestsFor(kLogins).size(), 1u) << "a second login ran inside the first";
       EXPECT_EQ(t.Service().RequestsFor(kCategories).size(), 1u);
       EXPECT_TRUE(MainFormLoaded());
     }},
    {"TheLoginAfterItsRequest",
     [](QueuedInputTest& t) {
       LoginWindow& login = t.FilledLogin();
       {
         const QueuedInputTest::TapsDuring during(t, kLogins, {login.lblLogin});
         login.lblLogin_Click();
         ASSERT_TRUE(during.queued());
       }
       t.Drain();
       EXPECT_EQ(t.Service().RequestsFor(kLogins).size(), 1u) << "a second login reached the closed window";
       EXPECT_EQ(t.Service().RequestsFor(kCategories).size(), 1u);
     }},
    // Enter in the ID box moves on like Tab and lets the move be handled: a
    // key typed behind it goes where the Tab has put the focus.
    {"TheLoginsEnterKey",
     [](QueuedInputTest&) {
       LoginWindow& login = LoginForm();
       login.show();
       QApplication::setActiveWindow(&login);
       login.ID->setFocus();
       ASSERT_TRUE(test::WaitUntil(S("the focus in the login's ID box"), [&] { return login.ID->hasFocus(); }));
       test::QueueSystemKey(login.windowHandle(), Qt::Key_A, S("a"));
       int enter = 13;
       login.Form_KeyPress(enter);
       EXPECT_EQ(login.PW->text(), S("")) << "the key ran inside the Enter";
       QueuedInputTest::Drain();
       EXPECT_TRUE(login.PW->hasFocus());
       EXPECT_EQ(login.PW->text(), S("a"));
       EXPECT_EQ(login.ID->text(), S(""));
     }},
    // The automatic login's short wait: the button is covered meanwhile.
    {"TheAutomaticLoginsWait",
     [](QueuedInputTest& t) {
       ASSERT_TRUE(WriteUserSetting(S("Login"), S("A"), S("True◈True◈demo◈demo1234")));
       LoginWindow& login = LoginForm();
       login.m_FirstActivated = true;
       login.show();
       t.Service().ClearRequests();
       test::QueueSystemTap(login.lblLogin);
       login.Form_Activate();
       t.Drain();
       EXPECT_EQ(t.Service().RequestsFor(kLogins).size(), 1u);
     }},
    // The settings window's activation lets it be drawn: its close area
    // tapped behind it closes it afterwards.
    {"TheSettingsWindowsActivation",
     [](QueuedInputTest&) {
       SettingsWindow& s = LoadSettingsWindow();
       s.show();
       test::QueueSystemTap(s.lblTerminate);
       s.Form_Activate();
       EXPECT_FALSE(s.Closed()) << "the close ran inside the activation";
       QueuedInputTest::Drain();
       EXPECT_TRUE(s.Closed());
     }},
    // The picture download lets its wait panel be drawn at each check: the
    // close area tapped meanwhile closes the window once the run is over.
    {"TheSettingsWindowsDownload",
     [](QueuedInputTest&) {
       SettingsWindow& s = LoadSettingsWindow();
       s.show();
       test::QueueSystemTap(s.lblTerminate);
       s.cmd서버이미지_불러오기_Click();
       EXPECT_FALSE(s.Closed()) << "the close ran inside the download";
       QueuedInputTest::Drain();
       EXPECT_TRUE(s.Closed()) << "the close tapped meanwhile was lost";
     }},
};

INSTANTIATE_TEST_SUITE_P(Places, QueuedInputTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<QueuedRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kiosk
