#pragma once
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "common/state.h"
#include "main_window/frm_main.h"
#include "reception/guest_road.h"
#include "reception/menu_picker.h"
#include "support/store_fixture.h"

namespace kiosk::test {

// A menu picker that the test drives: onShow runs in place of the modal
// showing (it sets m_OrderSelected and m_OrderCart as a real one would).
class FakePicker : public MenuPicker {
 public:
  std::function<void(FakePicker&)> onShow;
  int shown = 0;
  bool firstActivatedSeen = false;
  QString cartSeen;
  void ShowModal() override {
    ++shown;
    firstActivatedSeen = m_FirstActivated;
    cartSeen = m_SELECTED;
    if (onShow) onShow(*this);
    else G.m_OrderSelected = false;
  }
};

// The main window with the guest's road attached, against the local store
// service (the demo store), with the generated skins; taps go through the
// window as real taps do.
class RoadTest : public StoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds and shows the window in layout screenSize after the switches
  // were read, as the login leaves things.
  MainWindow& Make(int screenSize = 0);
  GuestRoad& Road() { return *RoadOf(*w); }

  QPoint At(QWidget* control) const;
  void Tap(QWidget* control);
  // A tap at the control's place, queued as the window system queues a
  // touch made while the kiosk is busy: the event loop delivers it to
  // whatever lies there then, once it takes input again.
  void QueueTap(QWidget* control);
  // Press, release, double-click, release: a quick second tap.
  void DoubleTap(QWidget* control);
  void TypeDigits(const QString& digits);
  // The paths the service was asked for since the last ClearRequests.
  QStringList Paths() const;
  // The wide pickers' fakes, made on first use.
  FakePicker& Picker(bool wide = false);
  // A control shown within the window (its screen and its own flag).
  bool Shown(QWidget* control) const { return control && control->isVisibleTo(w.get()); }

  std::unique_ptr<MainWindow> w;
  FakePicker* pickers_[2] = {nullptr, nullptr};
};

}  // namespace kiosk::test
