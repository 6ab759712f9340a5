/*
 * Drives the real main window's order panel. Draw puts a cart into G.m_OrderCart and calls
 * Draw_Order, and taps are sent through the window handle at points mapped from the controls, so
 * they land on whatever widget is on top there. Results are read from several places: the rows
 * shown in picList with their captions and tags, the order total's caption, the cart text after
 * step buttons or deletes rewrite it, and picList's y, which is its scroll position inside
 * picBack. Failed drawings, quantity bounds and overflow, paging by taps, and deletion while
 * scrolled are each covered.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <memory>

#include "common/state.h"
#include "common/widgets/fonts.h"
#include "main_window/frm_main.h"
#include "support/test_support.h"
#include "support/wait_until.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv) {
  // Widgets need a QApplication; the default font is installed before any window is built.
  auto app = std::make_unique<QApplication>(argc, argv);
  kiosk::InstallDefaultFont();
  return app;
}

namespace kiosk {
namespace {

const QString kSep = QStringLiteral("◈");

// Repeats one cart line count times, joined by three separators so each copy is its own cart line.
QString Lines(int count, const QString& line) {
  QStringList lines;
  for (int i = 0; i < count; ++i) lines << line;
  return lines.join(kSep.repeated(3));
}

// The main window with the generated skins, its order panel shown as the
// pre-order road shows it; touches go through the window like real taps.
class OrderPanelTest : public test::KioskTest {
 protected:
  void SetUp() override {
    KioskTest::SetUp();
    // Set before the window is constructed, with the skins taken from the generated skin
    // directory.
    G.m_Sep = G.m_CartSep = kSep;
    G.m_SkinPath = QStringLiteral(KIOSK_SKIN_DIR);
    G.m_ScreenSize = 0;
    w = std::make_unique<MainWindow>();
    // Nothing over the panel: the reset shows the closed screen until the
    // opening hours are known.
    for (int i = 3; i <= 6; ++i) w->picFrame[size_t(i)]->hide();
    w->picFrameMenu->show();
    w->show();
    // Waits for exposure so the taps below have a mapped window to land on.
    ASSERT_TRUE(test::WaitUntilExposed(*w, QStringLiteral("the main window")));
  }
  void TearDown() override {
    w.reset();
    KioskTest::TearDown();
  }

  void Draw(const QString& cart) {
    G.m_OrderCart = cart;
    w->Draw_Order();
  }
  QPoint At(QWidget* control, QPoint inside = {}) const {
    // A null point, the default, means the control's centre; the result is in window coordinates,
    // as the window-handle clicks need.
    return control->mapTo(w.get(), inside.isNull() ? control->rect().center() : inside);
  }
  void Tap(QWidget* control, QPoint inside = {}) {
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, At(control, inside));
  }
  void DoubleTap(QWidget* control, QPoint inside = {}) {
    QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, At(control, inside));
  }
  // A point of the list left of the rows, in the viewport's lower half.
  QPoint LowerListPoint() const {
    // y is three quarters down the viewport, turned into picList coordinates by subtracting
    // picList's y, which is negative once scrolled.
    return QPoint(40, w->picBack->height() * 3 / 4 - w->picList->y());
  }
  int VisibleRows() const {
    int n = 0;
    // isVisibleTo(picList) counts the rows the drawing showed, whether or not they are scrolled
    // out of picBack.
    for (PictureBox* row : w->SetNum_Frame) n += row->isVisibleTo(w->picList) ? 1 : 0;
    return n;
  }

  std::unique_ptr<MainWindow> w;
};

TEST_F(OrderPanelTest, LargestCartShowsEveryRowAndTheWholeTotal) {
  // 25 lines of 2 × 3,000 make 150,000; the 500 choice is not in the total, and each row's tag
  // holds its unit price.
  Draw(Lines(25, QStringLiteral("김밥◈1◈2◈3000◈6000◈◈맛◈참치◈500")));
  EXPECT_EQ(VisibleRows(), 25);
  EXPECT_EQ(w->lbl주문금액->caption(), "150,000");
  EXPECT_EQ(w->SetNum[24]->caption(), "2");
  EXPECT_EQ(Tag(w->SetNum[24]), "3000");
  EXPECT_GT(w->SetNum_Frame[24]->y(), w->SetNum_Frame[23]->y());
  EXPECT_GT(w->picList->height(), w->SetNum_Frame[24]->geometry().bottom());
}

TEST_F(OrderPanelTest, FailedDrawingKeepsHeightAndTotal) {
  Draw(QStringLiteral("라면◈1◈2◈4500◈9000"));
  const int height = w->picList->height();
  // The third line lacks its unit price, so Draw_Order fails after listing the two lines before
  // it.
  G.m_OrderCart = QStringLiteral("우동◈1◈1◈5000◈5000◈◈◈김밥◈1◈1◈3000◈3000◈◈◈만두◈1◈1");
  EXPECT_FALSE(w->Draw_Order());
  // A failed drawing leaves the list height and the total from the last good drawing.
  EXPECT_EQ(w->picList->height(), height);
  EXPECT_EQ(w->lbl주문금액->caption(), "9,000");
  // The lines before the faulty one are listed.
  EXPECT_EQ(VisibleRows(), 2);
  EXPECT_EQ(w->SetNum[1]->caption(), "1");
}

TEST_F(OrderPanelTest, TapOnARowDoesNotScrollTheList) {
  Draw(Lines(25, QStringLiteral("김밥◈1◈1◈3000◈3000")));
  ASSERT_GT(w->picList->height(), w->picBack->height() + 500);
  // A row in the viewport's lower half, where a tap on the list would scroll.
  int i = 0;
  while (w->SetNum_Frame[size_t(i)]->y() < w->picBack->height() / 2) ++i;
  ASSERT_LT(w->SetNum_Frame[size_t(i)]->geometry().bottom(), w->picBack->height());
  Tap(w->SetNum[size_t(i)]);
  Tap(w->SetNum_Border[size_t(i)]);
  // Taps on a row's quantity and border are taken by the row, so the list stays at the top; a tap
  // on the list's own lower half scrolls one 500 px page down.
  EXPECT_EQ(w->picList->y(), 0);
  Tap(w->picList, LowerListPoint());
  EXPECT_EQ(w->picList->y(), -500);
}

TEST_F(OrderPanelTest, DoubleTapOnTheListScrollsTwoPages) {
  Draw(Lines(25, QStringLiteral("김밥◈1◈1◈3000◈3000")));
  ASSERT_GT(w->picList->height(), w->picBack->height() + 1000);
  // A double tap counts as two taps on the lower half: two pages, to y −1000.
  DoubleTap(w->picList, LowerListPoint());
  EXPECT_EQ(w->picList->y(), -1000);
  // The upper half goes back toward the first line.
  Tap(w->picList, QPoint(40, 10 - w->picList->y()));
  EXPECT_EQ(w->picList->y(), -500);
}

TEST_F(OrderPanelTest, DoubleTapOnPlusAddsTwoWithinBounds) {
  const struct {
    const char* quantity;
    const char* after;
  } rows[] = {{"2", "4"}, {"97", "99"}, {"98", "99"}};
  for (const auto& r : rows) {
    // The amount field starts at 0; the rewritten cart carries quantity × 4,500, so the step
    // recomputes it.
    Draw(QStringLiteral("라면◈1◈%1◈4500◈0◈◈토핑◈치즈◈500◈◈◈김밥◈1◈1◈3000◈3000").arg(r.quantity));
    DoubleTap(w->SetNum_Add[0]);
    const int32_t q = QString(r.after).toInt();
    EXPECT_EQ(G.m_OrderCart,
              QStringLiteral("라면◈1◈%1◈4500◈%2◈◈토핑◈치즈◈500◈◈◈김밥◈1◈1◈3000◈3000").arg(q).arg(q * 4500))
        << r.quantity;
    EXPECT_EQ(w->SetNum[0]->caption(), r.after);
    // The total is the new amount plus 김밥's 3,000, computed in 64 bits as GroupedNumber takes it.
    EXPECT_EQ(w->lbl주문금액->caption(), GroupedNumber(int64_t(q) * 4500 + 3000));
  }
}

TEST_F(OrderPanelTest, DoubleTapOnMinusTakesTwo) {
  Draw(QStringLiteral("라면◈1◈5◈4500◈22500"));
  // Each double tap takes 2 and recomputes the amount: 5 → 3 gives 13,500 and 3 → 1 gives 4,500.
  DoubleTap(w->SetNum_Sub[0]);
  EXPECT_EQ(G.m_OrderCart, "라면◈1◈3◈4500◈13500");
  DoubleTap(w->SetNum_Sub[0]);
  EXPECT_EQ(G.m_OrderCart, "라면◈1◈1◈4500◈4500");
}

TEST_F(OrderPanelTest, QuantityAtItsBoundIsNotRedrawn) {
  for (const char* cart : {"라면◈1◈1◈4500◈4500", "라면◈1◈99◈100◈9900"}) {
    Draw(cart);
    // A cart changed behind the list's back shows only if the list is redrawn.
    G.m_OrderCart = QString(cart) + QStringLiteral("◈◈◈김밥◈1◈1◈3000◈3000");
    // Minus is tapped on the line at quantity 1 and plus on the one at 99. Neither step changes
    // the cart, so nothing is redrawn and the added line stays unlisted.
    Tap(QString(cart).contains(u"◈1◈1◈") ? w->SetNum_Sub[0] : w->SetNum_Add[0]);
    EXPECT_EQ(VisibleRows(), 1) << cart;
  }
}

TEST_F(OrderPanelTest, FailedRewriteRedrawsTheCartsQuantity) {
  // 99 x 21,900,000 leaves the 32-bit range.
  const QString cart = QStringLiteral("a◈1◈98◈21900000◈2146200000");
  Draw(cart);
  Tap(w->SetNum_Add[0]);
  // 99 × 21,900,000 = 2,168,100,000, so the step is refused; the cart is unchanged and the
  // quantity caption is redrawn from it as 98.
  EXPECT_EQ(G.m_OrderCart, cart);
  EXPECT_EQ(w->SetNum[0]->caption(), "98");
}

TEST_F(OrderPanelTest, PressedStepButtonTurnsGrey) {
  Draw(QStringLiteral("라면◈1◈2◈4500◈9000"));
  TouchLabel* add = w->SetNum_Add[0];
  QTest::mousePress(w->windowHandle(), Qt::LeftButton, {}, At(add));
  // Pressing turns the step button grey; release restores its light grey.
  EXPECT_EQ(add->backColor(), QColor(128, 128, 128));
  QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, {}, At(add));
  EXPECT_EQ(add->backColor(), QColor(0xCE, 0xCE, 0xCE));
}

TEST_F(OrderPanelTest, DoubleTapOnDeleteRemovesOneLine) {
  Draw(QStringLiteral("라면◈1◈1◈4500◈4500◈◈◈김밥◈1◈1◈3000◈3000◈◈◈우동◈1◈2◈5000◈10000◈◈맵기◈매운맛◈0"));
  // Removes the second cart line; 우동 moves to row 1, numbered 2), and the total becomes 4,500 +
  // 10,000.
  DoubleTap(w->Set_Delete[1]);
  EXPECT_EQ(G.m_OrderCart, "라면◈1◈1◈4500◈4500◈◈◈우동◈1◈2◈5000◈10000◈◈맵기◈매운맛◈0");
  EXPECT_EQ(VisibleRows(), 2);
  EXPECT_EQ(w->SetNum[1]->caption(), "2");
  EXPECT_EQ(w->lbl주문금액->caption(), "14,500");
  QStringList texts;
  for (const OrderText& t : w->picList->Texts()) texts << t.text;
  EXPECT_TRUE(texts.contains("2) 우동"));
}

TEST_F(OrderPanelTest, DeletingKeepsTheTopWhileTheListStillOverflows) {
  Draw(Lines(25, QStringLiteral("김밥◈1◈1◈3000◈3000")));
  // Scroll_Order(1) moves down one 500 px page.
  w->Scroll_Order(1);
  ASSERT_EQ(w->picList->y(), -500);
  Tap(w->Set_Delete[size_t(8)]);
  // 24 lines still overflow the viewport, so the delete keeps the scrolled top.
  EXPECT_EQ(w->picList->y(), -500);
  EXPECT_EQ(VisibleRows(), 24);

  Draw(QStringLiteral("김밥◈1◈1◈3000◈3000"));
  w->picList->move(0, -300);
  // Deleting the only line empties the cart; with nothing to scroll, the list goes back to y 0 and
  // the total to 0.
  w->Set_Delete_Click(0);
  EXPECT_EQ(G.m_OrderCart, "");
  EXPECT_EQ(w->picList->y(), 0);
  EXPECT_EQ(VisibleRows(), 0);
  EXPECT_EQ(w->lbl주문금액->caption(), "0");
}

}  // namespace
}  // namespace kiosk
