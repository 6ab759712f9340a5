/*
 * Drives the guest's way through the reception window: the start screen, the phone keypad, an
 * optional menu picker, the party-size counters with the seating question, and the waiting screen,
 * where the guest is registered with the store and the ticket and order sheet are printed.
 * GuestRoad is created as a named child of the main window and takes over the window's setting,
 * opening-hours and timer hooks. It wires the press, release and click of each touch control to a
 * handler that takes the control's index. Screens are switched through m_CurrentScreen together
 * with the picFrame frames, and most handlers run their work as numbered steps of a Steps object.
 * The periodic polls rewrite the wait figures and settings, so submit keeps the captions as tapped
 * in submitted_, and Load_WaitTime keeps the figures it blanks in blanked_. Handlers that let
 * window events run or open modal dialogs check afterwards, through a QPointer, that the window
 * still exists.
 */
#include "reception/guest_road.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <optional>

#include "common/errors.h"
#include "common/http.h"
#include "common/log.h"
#include "common/misc.h"
#include "common/reply.h"
#include "common/state.h"
#include "common/store_pages.h"
#include "common/widgets/pictures.h"
#include "main_window/frm_main.h"
#include "main_window/reset_rules.h"
#include "platform/message_box.h"
#include "printing/order_sheet.h"
#include "printing/print_slots.h"
#include "printing/reception_ticket.h"
#include "reception/menu_picker.h"
#include "reception/order_text.h"
#include "reception/reception_logic.h"
#include "reception/reception_polls.h"
#include "startup/server_switches.h"

namespace kiosk {
namespace {

// These are log names. The store polls write to kPollLog, and the registration request and its
// reply write to kRegistrationLog.
const QString kPollLog = QStringLiteral("_WinHttp_1");
const QString kRegistrationLog = QStringLiteral("_WinHttp");
// BTN3_Click prints only while the wait title reads kCompleted, and Save_Input sets that only for
// a Registered verdict, so these captions also carry the outcome from one to the other.
const QString kCompleted = QStringLiteral("접수 완료");
const QString kPending = QStringLiteral("접수 중");
const QString kFailed = QStringLiteral("접수 실패");
const QString kNotReceived = QStringLiteral("접수가 되지 않았습니다. 다시 시도해주세요.");
// The request left and no answer came: the store may have registered the
// guest, so neither the title nor the box says that it did not.
const QString kUnconfirmed = QStringLiteral("접수 확인 실패");
const QString kUnconfirmedBox = QStringLiteral("접수가 확인되지 않았습니다. 다시 시도해주세요.");
const QColor kFailedColour(0xFF, 0x00, 0x00);
// The constructor sets this object name and RoadOf searches for it, so the two must agree for
// RoadOf to find the road.
const QString kRoadName = QStringLiteral("GuestRoad");

// A step whose failure is skipped.
template <class F>
void Tolerant(F&& statement) {
  // Every exception is swallowed, so a failing cosmetic step never stops the handler around it.
  try {
    statement();
  } catch (...) {
  }
}

// The general-log line of a click on a disabled control.
void LogDisabled(const char* handler) {
  WriteLog(QStringLiteral("frmMain→") + QString::fromLatin1(handler) + QStringLiteral(" Disabled ... Quit"));
}

// Rest and pressed looks of the panel buttons.
const QColor kPressedBack(0xC0, 0xC0, 0xC0);
const QColor kHomeRestBack(0xFF, 0xFF, 0xFF);
const QColor kCounterRestBack(0xE7, 0xE7, 0xE7);

// rest[0] holds the x and rest[1] the y of each control's rest place. A shift of 1 moves the
// control one pixel right and down for the pressed look, and 0 puts it back.
template <size_t N, size_t M>
void MoveToRest(QWidget* button, const std::array<std::array<int, N>, M>& rest, size_t i, int shift) {
  button->move(rest[0][i] + shift, rest[1][i] + shift);
}

}  // namespace

// The road is parented to the window, so the window deletes it. The hooks set here send the
// window's setting, opening-hours and timer calls into this road.
GuestRoad::GuestRoad(MainWindow& window) : QObject(&window), w_(window) {
  setObjectName(kRoadName);
  w_.onLoadSetting = [this] { return Load_Setting(); };
  w_.onLoadOpeningHours = [this] { return Load_매장운영시간(); };
  w_.onRefreshTick = [this] { Timer_Refresh_Timer(); };
  w_.onCloserTick = [this] { Timer_Closer_Timer(); };
  Connect();
}

// The window owns the new road through its parent.
void AttachGuestRoad(MainWindow& window) { new GuestRoad(window); }

// Returns nullptr when no road is attached. The cast relies on the direct child named kRoadName
// being a GuestRoad.
GuestRoad* RoadOf(MainWindow& window) {
  return static_cast<GuestRoad*>(window.findChild<QObject*>(kRoadName, Qt::FindDirectChildrenOnly));
}

void GuestRoad::Connect() {
  // The panel buttons' rest bevel is their design's; pressing lays them flat.
  for (Panel3D* p : w_.CMD3) p->setProperty("kioskRestBevel", int(p->bevel()));
  // CMD[2] is recorded as raised whatever its design bevel, so its release always raises it.
  w_.CMD[2]->setProperty("kioskRestBevel", int(Panel3D::Bevel::Raised));

  // A null control is skipped. With doubleTapCounts, a double click also runs the click handler,
  // so the second tap of a fast pair is not lost.
  auto wire = [this](Panel3D* control, int i, void (GuestRoad::*down)(int), void (GuestRoad::*up)(int),
                     void (GuestRoad::*click)(int), bool doubleTapCounts) {
    if (!control) return;
    connect(control, &TouchControl::pressed, this, [this, down, i] { (this->*down)(i); });
    connect(control, &TouchControl::released, this, [this, up, i] { (this->*up)(i); });
    connect(control, &TouchControl::clicked, this, [this, click, i] { (this->*click)(i); });
    if (doubleTapCounts) connect(control, &TouchControl::doubleClicked, this, [this, click, i] { (this->*click)(i); });
  };
  wire(w_.BTN[0], 0, &GuestRoad::BTN_MouseDown, &GuestRoad::BTN_MouseUp, &GuestRoad::BTN_Click, false);
  // A double tap repeats the digits and backspace only.
  for (int i = 0; i < kKeyCount; ++i)
    wire(w_.BTN2[size_t(i)], i, &GuestRoad::BTN2_MouseDown, &GuestRoad::BTN2_MouseUp, &GuestRoad::BTN2_Click,
         i <= 10);
  wire(w_.CMD[2], 2, &GuestRoad::CMD_MouseDown, &GuestRoad::CMD_MouseUp, &GuestRoad::CMD_Click, false);
  // Every counter button repeats on a double tap.
  for (int i = 0; i < kCounterButtonCount; ++i)
    wire(w_.CMD3[size_t(i)], i, &GuestRoad::CMD3_MouseDown, &GuestRoad::CMD3_MouseUp, &GuestRoad::CMD3_Click, true);
  for (int i = 0; i < 2; ++i)
    wire(w_.BTN3[size_t(i)], i, &GuestRoad::BTN3_MouseDown, &GuestRoad::BTN3_MouseUp, &GuestRoad::BTN3_Click, false);
}

// ---- Start button, home button and keypad

void GuestRoad::BTN_Click(int index) {
  if (index < 0 || size_t(index) >= w_.BTN.size()) return;  // no such control
  Steps s(QStringLiteral("frmMain"), QStringLiteral("BTN_Click"));
  // A disabled control only writes a log line. After End, s.ended() stops the handler below.
  s(1, [&] {
    if (!w_.BTN.at(size_t(index))->isEnabled()) {
      LogDisabled("BTN_Click");
      s.End();
    }
  });
  // Only the start button, index 0, goes on to the phone screen, screen 1.
  if (s.ended() || index != 0) return;
  s(2, [&] { w_.m_CurrentScreen = 1; });
  s(3, [&] { w_.picFrame[1]->show(); });
  s(4, [&] { w_.picFrame[0]->hide(); });
}

void GuestRoad::CMD_Click(int index) {
  if (index < 0 || size_t(index) >= w_.CMD.size()) return;  // no such control
  Steps s(QStringLiteral("frmMain"), QStringLiteral("CMD_Click"));
  s(1, [&] {
    QWidget* control = w_.CMD.at(size_t(index));
    if (control && !control->isEnabled()) {
      LogDisabled("CMD_Click");
      s.End();
    }
  });
  // Only CMD[2], the home button, resets the form and reads the settings again.
  if (s.ended() || index != 2) return;
  s(2, [&] { w_.Init_Form(false); });
  s(3, [&] { w_.Load_Setting(); });
}

void GuestRoad::Show_Phone() {
  Panel3D* display = w_.lblPhone[0];
  // The typed digits live in the display's tag. The caption shows them as ShowPhoneText formats
  // them under G.m_MaskPhone, and an empty entry shows lblPhoneA instead.
  const QString entry = Tag(display);
  if (entry.isEmpty()) {
    w_.lblPhoneA[0]->show();
    display->setCaption(QString());
    return;
  }
  w_.lblPhoneA[0]->hide();
  display->setCaption(ShowPhoneText(entry, G.m_MaskPhone));
}

bool GuestRoad::NumberAccepted() {
  QString prefix, middle, last;
  // Only a split result of 2 accepts the number. Any other result warns and keeps the guest on the
  // keypad.
  if (SplitPhoneNumber(Tag(w_.lblPhone[0]), prefix, middle, last) == 2) return true;
  MessageBoxes().Warning(QStringLiteral("휴대폰 번호가 아닙니다!"), &w_);
  return false;
}

void GuestRoad::ToPartySize() {
  // The party-size screen gets both the shown caption and the raw digits. The frame of the current
  // screen is hidden before m_CurrentScreen moves to 2.
  w_.lblPhone[1]->setCaption(w_.lblPhone[0]->caption());
  SetTag(w_.lblPhone[1], Tag(w_.lblPhone[0]));
  w_.picFrame.at(size_t(w_.m_CurrentScreen))->hide();
  w_.m_CurrentScreen = 2;
  w_.picFrame[2]->show();
}

void GuestRoad::BTN2_Click(int index) {
  if (index < 0 || size_t(index) >= w_.BTN2.size()) return;  // no such control
  Steps s(QStringLiteral("frmMain"), QStringLiteral("BTN2_Click"));
  s(1, [&] {
    if (!w_.BTN2.at(size_t(index))->isEnabled()) {
      LogDisabled("BTN2_Click");
      s.End();
    }
  });
  if (s.ended()) return;
  // Keys 0 to 12 edit the entry. Keys 13 and 14 are the two submit keys, and LoadSetting shows one
  // of them according to m_WaitMenu.
  if (index >= 0 && index <= 12) {
    s(2, [&] { SetTag(w_.lblPhone[0], KeypadEntryAfter(Tag(w_.lblPhone[0]), index)); });
    s(3, [&] { Show_Phone(); });
    return;
  }
  if (index != 13 && index != 14) return;
  bool accepted = false;
  s(4, [&] { accepted = NumberAccepted(); });
  if (!accepted) return;
  // Key 13 goes to the party-size screen when party size is asked, and otherwise submits at once
  // through BTN3_Click(0). Key 14 opens the menu picker first.
  if (index == 13) {
    s(5, [&] {
      if (w_.m_AskPartySize) ToPartySize();
      else BTN3_Click(0);
    });
    return;
  }
  s(6, [&] { PreOrderRoad(); });
}

void GuestRoad::PreOrderRoad() {
  // The steps of this method report under BTN2_Click, the handler that calls it.
  Steps s(QStringLiteral("frmMain"), QStringLiteral("BTN2_Click"));
  const QPointer<MainWindow> alive(&w_);
  const bool wide = G.m_ScreenSize == 1;
  PictureBox* backdrop = w_.picFrame[5];
  // The window's reset count before the modal picker. It is compared after the picker closes to
  // detect a reset that happened while it was open.
  const uint64_t resets = w_.Resets();
  // No window events are let in before the picker: the number has been
  // checked, and a tap run here would change it (the backdrop's copy is
  // drawn from the window itself and needs no repaint first).
  if (wide) {
    s(11, [&] {
      backdrop->show();
      backdrop->raise();
    });
    s(12, [&] { DimBackground(*backdrop, 0, 0, 0); });
  }
  s(13, [&] {
    // The picker starts from the cart already chosen and runs modally, so the window may be
    // destroyed or reset while it is open.
    MenuPicker& picker = MenuPickerFor(wide);
    picker.m_FirstActivated = true;
    picker.m_SELECTED = G.m_OrderCart;
    picker.ShowModal();
  });
  // QPointer nulls alive if the window was destroyed during the picker.
  if (!alive) return;
  if (wide) s(14, [&] { backdrop->hide(); });
  if (w_.Resets() != resets) {
    // The window was reset under the picker (the refresh closed it): the
    // cart handed back belongs to a guest who is gone.
    G.m_OrderCart.clear();
    // The selection flag is cleared along with the cart, so the redraw shows no order.
    G.m_OrderSelected = false;
    s(15, [&] { w_.Draw_Order(); });
    return;
  }
  // Draws the order twice, 50 ms apart, and draws the second time only if the window survived the
  // wait.
  auto drawTwice = [&] {
    s(15, [&] { w_.Draw_Order(); });
    s(16, [&] { WaitMs(50); });
    if (alive) s(17, [&] { w_.Draw_Order(); });
  };
  // The guest left the picker without choosing, so the current screen stays and only the order is
  // redrawn.
  if (!G.m_OrderSelected) {
    drawTwice();
    return;
  }
  if (w_.m_AskPartySize) {
    s(18, [&] { ToPartySize(); });
    // The menu frame shows on the party-size screen only when m_WaitMenu is "Y".
    s(19, [&] { w_.picFrameMenu->setVisible(w_.m_WaitMenu == u"Y"); });
    drawTwice();
    return;
  }
  // Without the party-size question, a chosen order is submitted at once.
  s(20, [&] { BTN3_Click(0); });
}

void GuestRoad::BTN_MouseDown(int index) {
  if (index != 0 || !w_.BTN[0]->isEnabled()) return;
  // The start button stops blinking while it is held.
  Tolerant([&] { w_.SetStartButtonBlinking(false); });
  Tolerant([&] { w_.BTN[0]->setPicture(w_.imgBtn(버튼그림::시작_눌림)); });
  Tolerant([&] { MoveToRest(w_.BTN[0], w_.m_BtnRest, 0, 1); });
}

void GuestRoad::BTN_MouseUp(int index) {
  if (index != 0 || !w_.BTN[0]->isEnabled()) return;
  Tolerant([&] { w_.BTN[0]->setPicture(w_.imgBtn(버튼그림::시작)); });
  Tolerant([&] { MoveToRest(w_.BTN[0], w_.m_BtnRest, 0, 0); });
}

void GuestRoad::BTN2_MouseDown(int index) {
  Tolerant([&] {
    Panel3D* key = w_.BTN2.at(size_t(index));
    if (!key->isEnabled()) return;
    // Keys up to 12 use the small key pictures and keys 13 and 14 the wide ones. The outer
    // Tolerant also covers an index outside BTN2.
    Tolerant([&] { key->setPicture(w_.imgBtn(index <= 12 ? 버튼그림::키_눌림 : 버튼그림::넓은키_눌림)); });
    Tolerant([&] { MoveToRest(key, w_.m_Btn2Rest, size_t(index), 1); });
  });
}

void GuestRoad::BTN2_MouseUp(int index) {
  Tolerant([&] {
    Panel3D* key = w_.BTN2.at(size_t(index));
    if (!key->isEnabled()) return;
    Tolerant([&] { key->setPicture(w_.imgBtn(index <= 12 ? 버튼그림::키 : 버튼그림::넓은키)); });
    Tolerant([&] { MoveToRest(key, w_.m_Btn2Rest, size_t(index), 0); });
  });
}

namespace {
void PressFlat(Panel3D* p) {
  // Pressing lays the panel flat on grey. ReleaseRaised restores the bevel that Connect recorded
  // and the rest colour that the caller passes.
  Tolerant([&] { p->setBevel(Panel3D::Bevel::None); });
  Tolerant([&] { p->setBackColor(kPressedBack); });
}
void ReleaseRaised(Panel3D* p, const QColor& back) {
  Tolerant([&] { p->setBevel(Panel3D::Bevel(p->property("kioskRestBevel").toInt())); });
  Tolerant([&] { p->setBackColor(back); });
}
}  // namespace

void GuestRoad::CMD_MouseDown(int index) {
  Tolerant([&] {
    Panel3D* p = w_.CMD.at(size_t(index));
    if (p && p->isEnabled()) PressFlat(p);
  });
}

void GuestRoad::CMD_MouseUp(int index) {
  Tolerant([&] {
    Panel3D* p = w_.CMD.at(size_t(index));
    if (p && p->isEnabled()) ReleaseRaised(p, kHomeRestBack);
  });
}

// ---- Party size, seating question, submit and OK

void GuestRoad::CMD3_Click(int index) {
  if (index < 0 || size_t(index) >= w_.CMD3.size()) return;  // no such control
  Steps s(QStringLiteral("frmMain"), QStringLiteral("CMD3_Click"));
  s(1, [&] {
    if (!w_.CMD3.at(size_t(index))->isEnabled()) {
      LogDisabled("CMD3_Click");
      s.End();
    }
  });
  // Counters come in groups of three. For index 3 ("-") and index 4 ("+") the count is CMD3[5],
  // that is index + 2 and index + 1.
  const int kind = index % 3;  // 0 "-", 1 "+", 2 a count
  if (!s.ended() && kind != 2) {
    s(2, [&] {
      Panel3D* count = w_.CMD3.at(size_t(kind == 0 ? index + 2 : index + 1));
      count->setCaption(CounterCountAfter(count->caption(), kind == 1));
    });
    s(3, [&] {
      PartyCounts counts;
      // The counts sit at 2, 5, 8 and so on. Their total decides whether the seating question
      // shows.
      for (size_t k = 0; k < counts.size(); ++k) counts[k] = w_.CMD3[3 * k + 2]->caption();
      const bool ask = SeatingQuestionShown(G.m_AskTableShare, PartyTotal(counts), w_.m_WaitTableCount);
      w_.picFrame2[3]->setVisible(ask);
      const MainLayout& l = LayoutFor(G.m_ScreenSize);
      Panel3D* submit = w_.BTN3[0];
      // Moving the submit button also moves its rest place, so the shifts on press and release
      // start from the new position.
      submit->move(submit->x(), ask ? l.submitTopWithSeating : l.submitTopWithoutSeating);
      w_.m_Btn3Rest[0][0] = submit->x();
      w_.m_Btn3Rest[1][0] = submit->y();
    });
  }
  // On every way out: the OK button is usable again.
  Tolerant([&] {
    if (!w_.BTN3[1]->isEnabled()) w_.BTN3[1]->setEnabled(true);
  });
}

void GuestRoad::CMD3_MouseDown(int index) {
  Tolerant([&] {
    Panel3D* p = w_.CMD3.at(size_t(index));
    if (p->isEnabled()) PressFlat(p);
  });
}

void GuestRoad::CMD3_MouseUp(int index) {
  Tolerant([&] {
    Panel3D* p = w_.CMD3.at(size_t(index));
    if (p->isEnabled()) ReleaseRaised(p, kCounterRestBack);
  });
}

void GuestRoad::BTN3_Click(int index) {
  if (index < 0 || size_t(index) >= w_.BTN3.size()) return;  // no such control
  Steps s(QStringLiteral("frmMain"), QStringLiteral("BTN3_Click"));
  s(1, [&] {
    if (!w_.BTN3.at(size_t(index))->isEnabled()) {
      LogDisabled("BTN3_Click");
      s.End();
    }
  });
  if (s.ended()) return;
  if (index == 1) {
    s(20, [&] { w_.Init_Form(false); });
    s(21, [&] { w_.Load_Setting(); });
    return;
  }
  if (index != 0) return;

  bool tooFew = false;
  s(2, [&] {
    PartyCounts counts;
    for (size_t k = 0; k < counts.size(); ++k) counts[k] = w_.CMD3[3 * k + 2]->caption();
    // The total is checked only when party size is asked. Without the question, a total of zero
    // passes.
    tooFew = w_.m_AskPartySize && PartyTotal(counts) < 1;
  });
  if (tooFew) {
    s(3, [&] { MessageBoxes().Warning(QStringLiteral("인원을 1명 이상 선택해주세요!"), &w_); });
    return;
  }
  // alive tracks the window through the event runs below. The snapshot that follows holds the
  // captions as at this tap in submitted_ until return and then restores the previous value. The
  // print builders read submitted_, so polls that run during the request do not change what is
  // printed.
  const QPointer<MainWindow> alive(&w_);
  // A submit nested in another one (it cannot happen from the screen) keeps
  // the outer one's captions.
  const QScopedValueRollback<std::optional<ReceptionCaptions>> outer(submitted_, Captions());
  s(4, [&] {
    w_.m_CurrentScreen = 3;
    // Nothing on it claims the success before the reply is in.
    w_.lblWaitTitle->setCaption(kPending);
    w_.lblWaitTitle->setForeColor(Qt::black);
    w_.lblWaitSCM->hide();
    w_.picFrame[3]->show();
  });
  s(5, [&] { DimBackground(*w_.picFrame[3], 0, 0, 0); });
  // OK stays disabled while the request runs. The success path enables it again at step 12, and
  // CMD3_Click enables it on every counter tap.
  s(6, [&] { w_.BTN3[1]->setEnabled(false); });
  // Lets the dimmed waiting screen paint before the blocking request. The window may be gone
  // afterwards, hence the alive check.
  s(7, [&] { LetWindowEventsRun(); });
  if (!alive) return;
  bool registered = false;
  s(8, [&] { registered = Save_Input(); });
  if (!alive) return;
  const auto showMessage = [&] { Tolerant([&] { w_.lblWaitSCM->show(); }); };
  // The message label shows after a registration or when a step failed. On a failed step nothing
  // more is done.
  if (registered || s.ended()) showMessage();
  if (s.ended()) return;
  if (registered) {
    s(9, [&] {
      // Save_Input also returns true for a number that is already registered, leaving the title at
      // kFailed, so this check keeps that case from printing.
      if (w_.lblWaitTitle->caption() != kCompleted) return;
      // In this order: the print data is reset, the ticket and the order sheet are built, and then
      // everything is printed.
      출력데이터_초기화();
      접수증_만들기();
      주문서_만들기();
      출력데이터_출력();
    });
    if (!alive) return;
    // Timer_Closer runs ten ticks and then the form resets.
    s(10, [&] { w_.m_CloseCountdown = 10; });
    s(11, [&] { w_.Timer_Closer.start(); });
    s(12, [&] { w_.BTN3[1]->setEnabled(true); });
    return;
  }
  // Not registered: the guest is told before counting again.
  const bool unconfirmed = unconfirmed_;
  // Save_Input sets unconfirmed_ when the request left without a readable answer. In that case the
  // guest is told that the registration could not be confirmed, not that it failed.
  s(17, [&] {
    w_.lblWaitTitle->setCaption(unconfirmed ? kUnconfirmed : kFailed);
    w_.lblWaitTitle->setForeColor(kFailedColour);
  });
  s(18, [&] { MessageBoxes().Warning(unconfirmed ? kUnconfirmedBox : kNotReceived, &w_); });
  if (!alive) return;
  // The screen returns to party size with the message label shown, so the guest can submit again.
  s(13, [&] { w_.picFrame[3]->hide(); });
  showMessage();
  s(14, [&] { w_.m_CurrentScreen = 2; });
  s(15, [&] { w_.picFrame[2]->show(); });
}

void GuestRoad::BTN3_MouseDown(int index) {
  Tolerant([&] {
    Panel3D* b = w_.BTN3.at(size_t(index));
    if (!b->isEnabled()) return;
    // BTN3 pictures pair by index: pressed 8 and rest 7 for the submit button, pressed 10 and rest
    // 9 for OK.
    Tolerant([&] { b->setPicture(w_.imgBtn(2 * index + 8)); });
    Tolerant([&] { MoveToRest(b, w_.m_Btn3Rest, size_t(index), 1); });
  });
}

void GuestRoad::BTN3_MouseUp(int index) {
  Tolerant([&] {
    Panel3D* b = w_.BTN3.at(size_t(index));
    if (!b->isEnabled()) return;
    Tolerant([&] { b->setPicture(w_.imgBtn(2 * index + 7)); });
    Tolerant([&] { MoveToRest(b, w_.m_Btn3Rest, size_t(index), 0); });
  });
}

// ---- Registration and printing

ReceptionCaptions GuestRoad::Captions() const {
  // Holds what the ticket and order sheet print: the party settings, every counter caption, the
  // seating choice, the shown phone caption and the shown wait minutes.
  ReceptionCaptions c;
  c.m_AskPartySize = w_.m_AskPartySize;
  c.m_PersonTypes = w_.m_PersonTypes;
  for (size_t i = 0; i < c.CMD3.size(); ++i) c.CMD3[i] = w_.CMD3[i]->caption();
  c.opt합셕0 = w_.opt합셕[0]->value();
  c.lblPhone0 = w_.lblPhone[0]->caption();
  // Index 1 is lbl예상대기시간[0], read through the blanking that Load_WaitTime does.
  c.lbl예상대기시간0 = ShownFigure(1);
  return c;
}

std::array<TouchLabel*, 4> GuestRoad::Figures() const {
  // The order matters, because ShownFigure indexes this array and blanked_->shown is filled in the
  // same order.
  return {w_.lbl현재대기팀수[0], w_.lbl예상대기시간[0], w_.lbl현재대기팀수[1], w_.lbl예상대기시간[1]};
}

QString GuestRoad::ShownFigure(size_t i) const {
  const QString now = Figures()[i]->caption();
  // The saved figure is used only while a blanking is active, no reset has happened since it
  // began, and the label is still empty. Anything written to the label since then wins.
  const bool blank = blanked_ && blanked_->resets == w_.Resets() && now.isEmpty();
  return blank ? blanked_->shown[i] : now;
}

bool GuestRoad::Save_Input() {
  Steps s(QStringLiteral("frmMain"), QStringLiteral("Save_Input"));
  QString personCount, phone, order, address, reply;
  bool sameTable = false;
  std::optional<FormBody> body;
  // Cleared first, so a failure before the request is not taken as unconfirmed.
  unconfirmed_ = false;
  s(1, [&] {
    PartyCounts counts;
    for (size_t k = 0; k < counts.size(); ++k) counts[k] = w_.CMD3[3 * k + 2]->caption();
    // The counts are sent as the XML that PersonCountXml builds for the current person type.
    personCount = PersonCountXml(w_.m_PersonTypes, counts);
  });
  s(2, [&] { sameTable = w_.opt합셕[0]->value(); });
  // The raw digits from the tag are sent, not the formatted caption.
  s(3, [&] { phone = Tag(w_.lblPhone[0]); });
  s(4, [&] { order = XML_Order(G.m_OrderCart, G.m_CartSep); });
  s(5, [&] {
    address = G.m_BaseURL + QString::fromUtf16(페이지::QuandrelP);
    body.emplace(RegistrationBody(G.m_LoginID, G.m_LoginPassword, personCount, phone, order, sameTable));
  });
  s(6, [&] { WriteLog(RequestLogLine(QStringLiteral("QuandrelP() ... "), address, body.value()), kRegistrationLog); });
  // Sent once: a store that got it and answered late may have registered
  // the guest, and a second copy would find the number already taken.
  s(7, [&] {
    reply = GetWinHttp(address, body.value(), true, Resend::OnlyUnsent);
    // unconfirmed_ comes from the outcome of this single send.
    unconfirmed_ = RegistrationUnconfirmed(LastHttpOutcome());
  });
  s(8, [&] {
    // A request that found no memory never left: there is no reply to log.
    const HttpOutcome& sent = LastHttpOutcome();
    if (sent.outOfMemory && !sent.requestLeft)
      WriteLog(QStringLiteral("QuandrelP() ... 보내지 못함: 메모리 부족"), kRegistrationLog);
    else
      WriteLog(QStringLiteral("QuandrelP() ... ResponseStr:\r\n") + reply, kRegistrationLog);
  });
  // The verdict stays Refused unless step 9 reads another one.
  RegistrationVerdict verdict = RegistrationVerdict::Refused;
  s(9, [&] { verdict = ReadRegistrationVerdict(reply); });
  // A failed step, the send included, counts as not registered.
  if (!s.ok()) return false;
  if (verdict == RegistrationVerdict::Registered) {
    s(12, [&] {
      w_.lblWaitTitle->setCaption(kCompleted);
      w_.lblWaitTitle->setForeColor(Qt::black);
    });
    return s.ok();
  }
  // A number that is already registered returns s.ok() with the title set to kFailed and the
  // message replaced. BTN3_Click then skips printing but still runs the countdown.
  if (verdict == RegistrationVerdict::AlreadyRegistered) {
    s(10, [&] {
      w_.lblWaitTitle->setCaption(kFailed);
      w_.lblWaitTitle->setForeColor(kFailedColour);
    });
    s(11, [&] { w_.lblWaitSCM->setCaption(QStringLiteral("이미 신청된 번호입니다.")); });
    return s.ok();
  }
  // Any other verdict counts as not registered.
  return false;
}

void GuestRoad::출력데이터_초기화() { kiosk::출력데이터_초기화(); }
// Outside a submit, submitted_ is empty and the window's current captions are used.
bool GuestRoad::접수증_만들기() { return kiosk::접수증_만들기(submitted_.value_or(Captions())); }
bool GuestRoad::주문서_만들기() { return kiosk::주문서_만들기(submitted_.value_or(Captions())); }
bool GuestRoad::출력데이터_출력() {
  // printWait_ is passed on only when it is set. Otherwise the print call without arguments runs.
  return printWait_ ? kiosk::출력데이터_출력(printWait_) : kiosk::출력데이터_출력();
}

// ---- Polls

bool GuestRoad::Load_Setting() { return LoadSetting(true); }

// Load_Setting passes true. The refresh timer passes whether the current screen is free of a
// guest.
bool GuestRoad::LoadSetting(bool guestScreensFree) {
  Steps s(QStringLiteral("frmMain"), QStringLiteral("Load_Setting"));
  const QString tag = QStringLiteral("WaitLoad(1) ... ");
  QString address, reply;
  std::optional<FormBody> body;
  s(1, [&] {
    address = G.m_BaseURL + QString::fromUtf16(페이지::WaitLoad);
    body.emplace(G.m_LoginID, G.m_LoginPassword);
    WriteLog(RequestLogLine(tag, address, *body), kPollLog);
    reply = GetWinHttp(address, *body, true);
  });
  // Line breaks are collapsed before the reply is logged and read.
  s(2, [&] { reply = CollapseBreaks(reply); });
  s(3, [&] { WriteLog(tag + QStringLiteral("ResponseStr:\r\n") + reply, kPollLog); });
  if (!s.ok()) return false;

  const ReceptionReply r = ReadReceptionReply(reply);
  Tolerant([&] {
    if (!r.count) return;
    w_.lbl현재대기팀수[0]->setCaption(*r.count);
    w_.lbl현재대기팀수[1]->setCaption(w_.lbl현재대기팀수[0]->caption());
  });
  Tolerant([&] {
    // Minutes "0" shows the cover over the wait time instead of the figure.
    if (r.minutes == u"0") {
      w_.ssp예상대기시간_커버->show();
      w_.ssp상호2->hide();
      return;
    }
    w_.ssp예상대기시간_커버->hide();
    w_.ssp상호2->show();
    w_.lbl예상대기시간[0]->setCaption(r.minutes);
    w_.lbl예상대기시간[1]->setCaption(w_.lbl예상대기시간[0]->caption());
  });
  // A reply without any of the tags (the store out of reach, an error page)
  // says nothing of the guest's road: the settings last read stay.
  const bool apply = r.carried;
  // While a guest is on the party-size or completion screen, its counters,
  // question, message and countdown stay as the guest sees them.
  if (guestScreensFree) {
    // The countdown caption is reset to 10 for the next completion.
    Tolerant([&] { w_.lblCount->setCaption(QStringLiteral("10")); });
    Tolerant([&] {
      if (apply) w_.m_PersonTypes = r.personTypes;
      // The frame of the current person type is shown even when the reply carried none.
      w_.picFrame2.at(size_t(w_.m_PersonTypes))->show();
    });
    Tolerant([&] {
      // askPartySize is applied whenever present, whether or not the reply carried the other tags.
      if (r.askPartySize) w_.m_AskPartySize = *r.askPartySize;
    });
  }
  // The menu route is applied on any screen when the reply carried it, and step 14 then shows key
  // 13 or key 14 to match.
  if (apply) Tolerant([&] { w_.m_WaitMenu = r.waitMenu; });
  if (guestScreensFree && apply) {
    Tolerant([&] { w_.m_WaitTableCount = r.waitTableCount; });
    Tolerant([&] {
      w_.m_WaitText = r.waitText;
      w_.lbl합석->setCaption(w_.m_WaitText);
    });
    Tolerant([&] { w_.lblWaitSCM->setCaption(r.waitSCM); });
  }
  s(14, [&] {
    const bool menuRoad = w_.m_WaitMenu == u"Y";
    // "Y" shows key 14, the picker route. Any other value shows key 13.
    w_.BTN2[13]->setVisible(!menuRoad);
    w_.BTN2[14]->setVisible(menuRoad);
  });
  return s.ok();
}

bool GuestRoad::Load_WaitTime() {
  Steps s(QStringLiteral("frmMain"), QStringLiteral("Load_WaitTime"));
  const QString tag = QStringLiteral("WaitLoad() ... ");
  QString address, reply;
  std::optional<FormBody> body;
  int32_t t0 = 0;
  const std::array<TouchLabel*, 4> figures = Figures();
  // A submit tapped meanwhile runs where the blanks are let through to the
  // screen: the figures it prints are the ones the guest was shown.
  const QScopedValueRollback<std::optional<BlankedFigures>> done(blanked_, std::nullopt);
  // Until return, blanked_ is empty unless step 1 fills it, and on return it gets back the value
  // it held before. The saved figures therefore last only as long as this poll.
  s(1, [&] {
    BlankedFigures b{{}, w_.Resets()};
    for (size_t i = 0; i < figures.size(); ++i) {
      b.shown[i] = figures[i]->caption();
      // The figures are blanked and their shown values saved with the reset count, then window
      // events run so the blanks paint. A submit tapped at this point reads the saved minutes
      // through ShownFigure.
      figures[i]->setCaption(QString());
    }
    blanked_ = b;
    LetWindowEventsRun();
  });
  s(2, [&] {
    t0 = TickCount();
    address = G.m_BaseURL + QString::fromUtf16(페이지::WaitLoad);
    body.emplace(G.m_LoginID, G.m_LoginPassword);
    reply = GetWinHttp(address, *body, true);
  });
  s(3, [&] {
    // An unchanged reply writes only a short line with the elapsed ticks. A new reply writes the
    // request to the general and poll logs and the figures to the poll log.
    if (reply == G.m_PrevWaitLoadReply) {
      WriteLog(SameReplyLogLine(tag, TickDiff(TickCount(), t0)), kPollLog);
    } else {
      const QString line = RequestLogLine(tag, address, body.value());
      WriteLog(line);
      WriteLog(line, kPollLog);
      WriteLog(WaitFiguresReplyLogLine(reply), kPollLog);
    }
  });
  s(4, [&] { G.m_PrevWaitLoadReply = reply; });
  if (!s.ok()) return false;

  const WaitFigures f = ReadWaitFigures(reply);
  if (!f.carried) {
    // Nothing came: the figures blanked during the request come back, where
    // nothing has written them since.
    Tolerant([&] {
      // The figures are restored label by label through ShownFigure, so a label written meanwhile
      // keeps its new caption.
      for (size_t i = 0; i < figures.size(); ++i) figures[i]->setCaption(ShownFigure(i));
    });
    return true;
  }
  Tolerant([&] {
    if (!f.count) return;
    w_.lbl현재대기팀수[0]->setCaption(*f.count);
    w_.lbl현재대기팀수[1]->setCaption(w_.lbl현재대기팀수[0]->caption());
  });
  Tolerant([&] {
    // The count is written only when present, but the minutes are always written into both labels.
    w_.lbl예상대기시간[0]->setCaption(f.minutes);
    w_.lbl예상대기시간[1]->setCaption(w_.lbl예상대기시간[0]->caption());
  });
  return true;
}

bool GuestRoad::Load_매장운영시간() {
  Steps s(QStringLiteral("frmMain"), QStringLiteral("Load_매장운영시간"), ErrorPolicy::Log());
  const QString tag = QStringLiteral("Load_매장운영시간() ... ");
  QString address, reply;
  std::optional<FormBody> body;
  int32_t t0 = 0;
  s(1, [&] {
    t0 = TickCount();
    address = G.m_BaseURL + QString::fromUtf16(페이지::functioncheck);
    body.emplace(G.m_LoginID, G.m_LoginPassword);
    reply = GetWinHttp(address, *body, true);
  });
  s(2, [&] {
    // Uses the same logging for an unchanged reply as Load_WaitTime. The reply is kept for the
    // next comparison.
    if (reply == G.m_PrevHoursReply) {
      WriteLog(SameReplyLogLine(tag, TickDiff(TickCount(), t0)), kPollLog);
    } else {
      const QString line = RequestLogLine(tag, address, body.value());
      WriteLog(line);
      WriteLog(line, kPollLog);
    }
  });
  s(3, [&] { G.m_PrevHoursReply = reply; });
  if (!s.ok()) return false;
  Tolerant([&] {
    // A reply without the hours keeps those last read.
    const std::optional<OpeningHours> h = ReadOpeningHours(reply);
    if (!h) return;
    w_.m_OpenTime = h->m_OpenTime;
    w_.m_CloseTime = h->m_CloseTime;
    w_.m_CloseTimeText = h->m_CloseTimeText;
    // m_HoursRead lets the refresh timer test the hours only after they have been read at least
    // once.
    w_.m_HoursRead = true;
  });
  return true;
}

// ---- Timers

void GuestRoad::Timer_Refresh_Timer() {
  const QPointer<MainWindow> alive(&w_);
  // The settings poll leaves the guest's screens alone while a guest is on them. alive is checked
  // after each call that may let window events run.
  Tolerant([&] { LoadSetting(GuestScreensFree(w_.m_CurrentScreen)); });
  if (!alive) return;
  Tolerant([&] { 설정_읽기2(); });
  Tolerant([&] { Load_WaitTime(); });
  if (!alive) return;
  QString now;
  // The time is read before the hours poll.
  Tolerant([&] { now = NowHHMM(); });
  Tolerant([&] { Load_매장운영시간(); });
  Tolerant([&] {
    // Until the hours have been read, the gate gets nullopt instead of a within-hours answer.
    const std::optional<bool> within =
        w_.m_HoursRead ? std::optional<bool>(IsWithinOpeningHours(w_.m_OpenTime, w_.m_CloseTime, now)) : std::nullopt;
    // RefreshGateAfter decides what to show, hide or reset from the hours switch, G.m_DirectIn,
    // the hours answer, whether the closed frame is showing, and the current screen.
    const RefreshGate g = RefreshGateAfter(G.m_HoursGate, G.m_DirectIn, within, !w_.picFrame[4]->isHidden(),
                                           w_.m_CurrentScreen);
    if (g.showClosed) {
      // The closed frame shows the opening and closing times.
      w_.lb영업시간->setCaption(OpeningHoursText(w_.m_OpenTime, w_.m_CloseTimeText));
      w_.picFrame[4]->show();
    }
    if (g.hideClosed) w_.picFrame[4]->hide();
    if (g.notice) w_.picFrame[6]->setVisible(*g.notice);
    // The reset comes last, after the frames are set.
    if (g.reset) w_.Init_Form(false);
  });
}

void GuestRoad::Timer_Closer_Timer() {
  const QPointer<MainWindow> alive(&w_);
  // BTN3_Click sets the count to 10. The ticks show 9 down to 1, and the tenth tick reaches 0 and
  // resets the form once.
  Tolerant([&] { --w_.m_CloseCountdown; });
  if (w_.m_CloseCountdown > 0) {
    Tolerant([&] { w_.lblCount->setCaption(QString::number(w_.m_CloseCountdown)); });
    Tolerant([&] { LetWindowEventsRun(); });
    return;
  }
  // Below zero the countdown is spent, and further ticks do nothing.
  if (w_.m_CloseCountdown < 0) return;
  Tolerant([&] { w_.Init_Form(false); });
  if (!alive) return;
  // After the reset, the settings are read again, as the home button does, and then 설정_읽기2 runs.
  Tolerant([&] { w_.Load_Setting(); });
  Tolerant([&] { 설정_읽기2(); });
}

}  // namespace kiosk
