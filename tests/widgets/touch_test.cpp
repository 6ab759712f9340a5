/*
 * Tests the touch controls by sending mouse events to the handle of a shown top-level window, then
 * checking the emitted signals, the down state, the values and the grabbed pixels. Each test
 * builds its window with one control through Make and gives points in window coordinates through
 * InWindow. TearDown destroys the window and its controls before the base teardown runs.
 */
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "common/widgets/boxes.h"
#include "common/widgets/touch.h"
#include "support/window_test.h"
#include "support/wait_until.h"

namespace kiosk {
namespace {

// A window holding one control, shown so that it has a window handle.
class TouchTest : public test::WindowTest {
 protected:
  // Assigning window_ destroys any earlier window and its controls, which the double-tap loop
  // relies on. The control is owned by the window as its parent. The test expects the window to be
  // exposed before it sends any events.
  template <class T>
  T* Make() {
    window_ = std::make_unique<QWidget>();
    window_->resize(200, 120);
    auto* c = new T(window_.get());
    c->setGeometry(20, 20, 80, 50);
    window_->show();
    EXPECT_TRUE(test::WaitUntilExposed(*window_, QStringLiteral("the window")));
    return c;
  }
  // Point (10,10) of the control. For a control at (20,20) this is window point (30,30), the point
  // the PictureBox test clicks directly.
  QPoint InWindow(QWidget* c) const { return c->mapTo(window_.get(), QPoint(10, 10)); }
  void TearDown() override {
    window_.reset();
    WindowTest::TearDown();
  }
  std::unique_ptr<QWidget> window_;
};

// The expected signal counts, in the order the spies are checked.
struct Counts {
  int pressed, released, clicked, doubleClicked;
};

TEST_F(TouchTest, ADoubleTapCountsTwiceOnlyOnKeysThatCountIt) {
  // QWindow's double click is the real sequence: press, release, double-click, release.
  for (const bool counts : {false, true}) {
    auto* panel = Make<Panel3D>();
    panel->setCountsDoubleTap(counts);
    QSignalSpy pressed(panel, &TouchControl::pressed), released(panel, &TouchControl::released),
        clicked(panel, &TouchControl::clicked), dbl(panel, &TouchControl::doubleClicked);
    QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {}, InWindow(panel));
    // In both cases there is one press signal and one double-click signal. With counting on, the
    // second release clicks as well, giving 2 clicks; with it off, only the first release clicks.
    const Counts want = counts ? Counts{1, 2, 2, 1} : Counts{1, 2, 1, 1};
    EXPECT_EQ(pressed.count(), want.pressed) << counts;
    EXPECT_EQ(released.count(), want.released) << counts;
    EXPECT_EQ(clicked.count(), want.clicked) << counts;
    EXPECT_EQ(dbl.count(), want.doubleClicked) << counts;
    // The final release must leave the control up.
    EXPECT_FALSE(panel->isDown());
  }
}

TEST_F(TouchTest, PanelsFlattenAndTakeThePressedColourWhileDown) {
  auto* panel = Make<Panel3D>();
  panel->setBackColor(QColor(0, 0, 200));
  panel->setPressedBackColor(QColor(200, 0, 0));
  // Pixel (40,25) is the centre of the 80×50 control.
  auto centre = [&] { return panel->grab().toImage().pixelColor(40, 25); };
  EXPECT_EQ(centre(), QColor(0, 0, 200));
  QTest::mousePress(window_->windowHandle(), Qt::LeftButton, {}, InWindow(panel));
  EXPECT_TRUE(panel->isDown());
  EXPECT_EQ(centre(), QColor(200, 0, 0));
  const QImage down = panel->grab().toImage();
  // The corner pixel shows the edge: pressed colour while down, a white raised bevel after the
  // release.
  EXPECT_EQ(down.pixelColor(0, 0), QColor(200, 0, 0)) << "no bevel while pressed";
  QTest::mouseRelease(window_->windowHandle(), Qt::LeftButton, {}, InWindow(panel));
  EXPECT_EQ(centre(), QColor(0, 0, 200));
  EXPECT_EQ(panel->grab().toImage().pixelColor(0, 0), QColor(255, 255, 255)) << "raised bevel back";
}

TEST_F(TouchTest, PictureButtonsSwitchPictureAndShiftOnePixel) {
  auto* button = Make<PictureButton>();
  // Both pictures match the control's 80×50 size.
  QPixmap normal(80, 50), pressed(80, 50);
  normal.fill(Qt::green);
  pressed.fill(Qt::magenta);
  button->setPicture(normal);
  button->setPressedPicture(pressed);
  QTest::mousePress(window_->windowHandle(), Qt::LeftButton, {}, InWindow(button));
  const QImage down = button->grab().toImage();
  EXPECT_EQ(down.pixelColor(1, 1), QColor(Qt::magenta));
  // The pressed picture is drawn at (1,1), so the corner at (0,0) keeps another colour.
  EXPECT_NE(down.pixelColor(0, 0), QColor(Qt::magenta)) << "shifted right and down";
  QTest::mouseRelease(window_->windowHandle(), Qt::LeftButton, {}, InWindow(button));
  EXPECT_EQ(button->grab().toImage().pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(TouchTest, ADisabledControlTakesNoTouch) {
  auto* label = Make<TouchLabel>();
  label->setEnabled(false);
  QSignalSpy pressed(label, &TouchControl::pressed), clicked(label, &TouchControl::clicked);
  QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, InWindow(label));
  EXPECT_EQ(pressed.count(), 0);
  EXPECT_EQ(clicked.count(), 0);
}

TEST_F(TouchTest, ARibbonFlipsOnEachTapButIgnoresTheSecondTapOfADoubleTap) {
  auto* ribbon = Make<Ribbon3D>();
  QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, InWindow(ribbon));
  EXPECT_TRUE(ribbon->value());
  // Waiting past the interval keeps the next press from pairing with the first tap.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {}, InWindow(ribbon));
  // The first tap of the double click flips the value back to false; the second tap is ignored, so
  // it stays false.
  EXPECT_FALSE(ribbon->value());
}

TEST_F(TouchTest, OptionButtonsOfOneContainerExcludeEachOther) {
  auto* a = Make<Option3D>();
  // b shares the window as parent with a; elsewhere sits under another container.
  auto* b = new Option3D(window_.get());
  auto* elsewhere = new Option3D(new QWidget(window_.get()));
  elsewhere->setValue(true);
  a->setValue(true);
  b->setValue(true);
  // Setting b cleared a. The option under the other container keeps its value.
  EXPECT_FALSE(a->value());
  EXPECT_TRUE(b->value());
  EXPECT_TRUE(elsewhere->value());
  QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, InWindow(a));
  EXPECT_TRUE(a->value());
  EXPECT_FALSE(b->value());
}

TEST_F(TouchTest, APictureBoxKeepsTapsFromTheContainerBelow) {
  auto* box = Make<PictureBox>();
  struct Catcher : QWidget {
    int presses = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
  };
  auto* below = new Catcher;
  below->setParent(window_.get());
  below->setGeometry(0, 0, 200, 120);
  // Lowered beneath the box, which is then moved into it at the same window place.
  below->lower();
  below->show();
  box->setParent(below);
  box->setGeometry(20, 20, 80, 50);
  box->show();
  // (30,30) lies inside the box, so the press must not reach the container. (150,100) lies outside
  // the box.
  QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_EQ(below->presses, 0);
  QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, QPoint(150, 100));
  EXPECT_EQ(below->presses, 1);
}

}  // namespace
}  // namespace kiosk
