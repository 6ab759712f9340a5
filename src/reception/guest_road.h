#pragma once
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "printing/print_sender.h"
#include "printing/receipt_input.h"

namespace kiosk {

class MainWindow;
class TouchLabel;

// The guest's road on the main window: the start button, the phone keypad,
// the party-size counters, the seating question, submit and OK, the three
// polls of the store's web service and the window's two timers. It wires
// the window's controls and hooks when it is attached, before the window's
// construction runs, so the first reset and settings load are already its.
class GuestRoad : public QObject {
 public:
  explicit GuestRoad(MainWindow& window);

  // Click handlers (touch or called directly).
  void BTN_Click(int index);
  void CMD_Click(int index);
  void BTN2_Click(int index);
  void CMD3_Click(int index);
  void BTN3_Click(int index);

  // Press and release looks; they ignore their errors.
  void BTN_MouseDown(int index);
  void BTN_MouseUp(int index);
  void BTN2_MouseDown(int index);
  void BTN2_MouseUp(int index);
  void CMD_MouseDown(int index);
  void CMD_MouseUp(int index);
  void CMD3_MouseDown(int index);
  void CMD3_MouseUp(int index);
  void BTN3_MouseDown(int index);
  void BTN3_MouseUp(int index);

  // The polls of the web service.
  bool Load_Setting();
  bool Load_WaitTime();
  bool Load_매장운영시간();
  // The timers' ticks.
  void Timer_Refresh_Timer();
  void Timer_Closer_Timer();

  // The registration request; true on "성공" and on "이미".
  bool Save_Input();

  // The print sequence's procedures as the window runs them.
  void 출력데이터_초기화();
  bool 접수증_만들기();
  bool 주문서_만들기();
  bool 출력데이터_출력();
  // What the receipts read of the window now, the waiting figures as the
  // guest was shown them (not the refresh's blanks during its request).
  ReceptionCaptions Captions() const;

  // The pause between printers (tests record it instead of waiting).
  void SetPrintWait(PrintWait wait) { printWait_ = std::move(wait); }

 private:
  void Connect();
  void Show_Phone();
  bool NumberAccepted();
  void ToPartySize();
  void PreOrderRoad();
  // Load_Setting; with guestScreensFree false it leaves what the party-size
  // and completion screens show and read as it is.
  bool LoadSetting(bool guestScreensFree);

  // The four waiting-figure labels: the counts and minutes of the
  // information area, then their copies on the order panel.
  std::array<TouchLabel*, 4> Figures() const;
  // Figure i as the guest was shown it.
  QString ShownFigure(size_t i) const;

  MainWindow& w_;
  PrintWait printWait_;
  // The figures the 15-second refresh has blanked for its request, while
  // they stand blank in the same guest's screens (the reset count then).
  struct BlankedFigures {
    std::array<QString, 4> shown;
    uint64_t resets = 0;
  };
  std::optional<BlankedFigures> blanked_;
  // What the receipts read, taken when the submit was tapped: what runs
  // while it lets window events in cannot change them under it.
  std::optional<ReceptionCaptions> submitted_;
  // The last registration's request left but no reply came back.
  bool unconfirmed_ = false;
};

// Attaches the guest's road to a window under construction (a MainWindow
// constructor argument).
void AttachGuestRoad(MainWindow& window);
// The road of a window, nullptr when none is attached.
GuestRoad* RoadOf(MainWindow& window);

}  // namespace kiosk
