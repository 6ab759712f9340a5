/*
 * Fixture that builds the kiosk's main window against a local store service and drives it with
 * real mouse clicks. SetUp points the base URL at the service and records each fake menu picker
 * the window creates; Make builds and shows the window, and the tap helpers click at a control's
 * centre in window coordinates.
 */
#include "road_fixture.h"

#include <QApplication>
#include <QTest>
#include <QMouseEvent>
#include <QWindow>

#include "common/state.h"
#include "common/widgets/fonts.h"
#include "startup/server_switches.h"
#include "support/system_input.h"
#include "support/wait_until.h"

std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv) {
  auto app = std::make_unique<QApplication>(argc, argv);
  kiosk::InstallDefaultFont();
  return app;
}

namespace kiosk::test {

void RoadTest::SetUp() {
  StoreTest::SetUp();
  // Plain http on loopback keeps the many small requests of these tests fast;
  // the end-to-end test goes over https.
  G.m_BaseURL = Service().HttpBaseUrl();
  // The window's short waits (WaitMs) end by the clock's counter.
  clock_.autoAdvance = 25;
  G.m_Sep = G.m_CartSep = QStringLiteral("◈");
  G.m_SkinPath = QStringLiteral(KIOSK_SKIN_DIR);
  // Slot 1 keeps the last wide picker and slot 0 the last narrow one, so Picker can return the
  // fake the window uses.
  SetMenuPickerMaker([this](bool wide) {
    auto p = std::make_unique<FakePicker>();
    pickers_[wide ? 1 : 0] = p.get();
    return p;
  });
}

void RoadTest::TearDown() {
  // The window is destroyed before the picker maker is cleared and the store fixture torn down.
  w.reset();
  SetMenuPickerMaker({});
  StoreTest::TearDown();
}

MainWindow& RoadTest::Make(int screenSize) {
  G.m_ScreenSize = screenSize;
  설정_읽기2();
  w = std::make_unique<MainWindow>(AttachGuestRoad);
  w->show();
  EXPECT_TRUE(WaitUntilExposed(*w, QStringLiteral("the main window")));
  // Requests made while the window starts are dropped, so Paths lists only what the test itself
  // triggers.
  Service().ClearRequests();
  return *w;
}

QPoint RoadTest::At(QWidget* control) const { return control->mapTo(w.get(), control->rect().center()); }

void RoadTest::Tap(QWidget* control) { QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, At(control)); }

void RoadTest::QueueTap(QWidget* control) { QueueSystemTap(control); }

void RoadTest::DoubleTap(QWidget* control) {
  QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, At(control));
}

void RoadTest::TypeDigits(const QString& digits) {
  for (QChar c : digits) Tap(w->BTN2[size_t(c.digitValue())]);
}

QStringList RoadTest::Paths() const {
  QStringList paths;
  for (const store::ReceivedRequest& r : service_->Requests()) paths << r.path;
  return paths;
}

FakePicker& RoadTest::Picker(bool wide) {
  // Requesting the picker first makes the maker create it, filling the slot that is returned.
  MenuPickerFor(wide);
  return *pickers_[wide ? 1 : 0];
}

}  // namespace kiosk::test
