/*
 * Exercises the plain item dialog and the one with option groups on a WindowTest whose fake clock
 * stands still unless a test moves it. Open adds a menu row to m_MenuTable, points a new dialog at
 * it and runs the activation that fills it. The dialog's host carries a position, a placeholder
 * picture and the cart_ string that Add appends to. The tests cover filling, pictures and skins,
 * the 30 s countdown, quantity steps and held repeats, the line written to the cart, option groups
 * and their minimums, the refusal box, the picker's modal seam and screenshots.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <memory>

#include "common/misc.h"
#include "common/state.h"
#include "menu/item_dialogs.h"
#include "menu/menu_table.h"
#include "platform/message_box.h"
#include "platform/message_box_qt.h"
#include "support/large_photo.h"
#include "support/wait_until.h"
#include "support/window_test.h"

namespace kiosk {
namespace {

// Separator between the fields of a cart line and of an option group.
const QString S = QStringLiteral("◈");

// An add-column value: "N", the title, the minimum, then name and price pairs, e.g. Group("맵기",
// "1", {"보통", "0"}) gives "N◈맵기◈1◈보통◈0".
QString Group(const QString& title, const QString& min, const QStringList& choices) {
  return (QStringList{QStringLiteral("N"), title, min} + choices).join(S);
}

// A menu row with fixed info texts; groups go to add1 to add5 and are empty by default.
MenuRow Menu(const QString& code, const QString& title, const QString& price, std::array<QString, 5> groups = {}) {
  MenuRow r;
  r[메뉴열::num] = code;
  r[메뉴열::title] = title;
  r[메뉴열::price] = price;
  r[메뉴열::infotext1] = QStringLiteral("면, 육수, 파");
  r[메뉴열::infotext2] = QStringLiteral("진한 육수에 쫄깃한 면을 말았습니다.");
  for (int g = 0; g < 5; ++g) r[size_t(메뉴열::add1 + g)] = groups[size_t(g)];
  return r;
}

class ItemDialogTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The clock moves only when a test sets ticks or autoAdvance, so deadlines can be checked to
    // the millisecond.
    clock_.autoAdvance = 0;
    m_MenuTable = {};
    // Magenta, so a test can tell the placeholder from any drawn picture.
    placeholder_ = QPixmap(40, 30);
    placeholder_.fill(Qt::magenta);
  }
  void TearDown() override {
    m_MenuTable = {};
    WindowTest::TearDown();
  }

  // Each call appends a row, so m_메뉴IDX is the index of the newest row, and earlier dialogs keep
  // pointing at theirs. Form_Activate fills the dialog before it is returned.
  template <class D>
  std::unique_ptr<D> Open(const MenuRow& row) {
    m_MenuTable.rows.push_back(row);
    auto d = std::make_unique<D>(ItemDialogHost{QPoint(100, 50), placeholder_, &cart_});
    d->m_SRL = row[메뉴열::num];
    d->m_메뉴IDX = QString::number(m_MenuTable.RowCount() - 1);
    d->Form_Activate();
    return d;
  }
  // Commands wait 100 ms: let the fake clock move.
  void Command(ItemDialogBase& d, int index) {
    clock_.autoAdvance = 600;
    d.CmdLabel_Click(index);
    // Stopped again so later deadline checks see no extra time.
    clock_.autoAdvance = 0;
  }

  QPixmap placeholder_;
  // The picker's cart as the dialog's host sees it; Add appends the dialog's line here.
  QString cart_;
};

// --- Plain dialog -------------------------------------------------------------

TEST_F(ItemDialogTest, PlainFillsFromTheMenuRow) {
  auto d = Open<PlainItemDialog>(Menu(QStringLiteral("M1"), QStringLiteral("<b>국수</b>"), QStringLiteral("12000")));
  EXPECT_EQ(d->size(), QSize(645, 596));
  EXPECT_EQ(d->메뉴이름->caption(), QStringLiteral("<b>국수</b>"));
  EXPECT_EQ(d->메뉴구성->caption(), QStringLiteral("면, 육수, 파"));
  EXPECT_EQ(d->메뉴가격->caption(), QStringLiteral("12,000"));
  EXPECT_EQ(d->SetNum->caption(), QStringLiteral("1"));
  EXPECT_EQ(d->Total->caption(), QStringLiteral("12,000"));
  // The line holds name, 1, quantity, unit price and amount without commas, while the captions
  // group the digits.
  EXPECT_EQ(d->m_SELECTED, QStringLiteral("<b>국수</b>◈1◈1◈12000◈12000"));
  // The countdown starts at 30 s with its timer running; the repeat timer runs only while plus is
  // held.
  EXPECT_EQ(d->ssp타이머->caption(), QStringLiteral("30초"));
  EXPECT_EQ(d->메뉴사진->picture().toImage(), placeholder_.toImage());  // no picture file
  EXPECT_TRUE(d->Timer3.isActive());
  EXPECT_FALSE(d->AutoIncrement.isActive());
}

TEST_F(ItemDialogTest, MenuPictureIsDrawnWhenItsFileExists) {
  // Pictures are looked up as the menu code plus .png in m_MenuImagePath and drawn scaled to 245 ×
  // 163.
  QDir().mkpath(G.m_MenuImagePath);
  QImage red(10, 10, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QDir(G.m_MenuImagePath).filePath(QStringLiteral("M7.png"))));
  auto d = Open<PlainItemDialog>(Menu(QStringLiteral("M7"), QStringLiteral("a"), QStringLiteral("1")));
  // Lets picture loading finish before the shown picture is read.
  test::WaitForPictures();
  const QImage shown = d->메뉴사진->picture().toImage();
  EXPECT_EQ(shown.size(), QSize(245, 163));
  EXPECT_EQ(QColor(shown.pixel(120, 80)), QColor(Qt::red));
  // A code that would leave the picture folder is never used as a file name.
  ASSERT_TRUE(red.save(PathOf(QStringLiteral("x.png"))));
  auto e = Open<PlainItemDialog>(Menu(QStringLiteral("../x"), QStringLiteral("a"), QStringLiteral("1")));
  test::WaitForPictures();
  EXPECT_EQ(e->메뉴사진->picture().toImage(), placeholder_.toImage());
}

// A 48-megapixel photo is drawn in both item dialogs, decoded at their picture's size.
TEST_F(ItemDialogTest, ALargePhotoIsDrawnInBothDialogs) {
  QDir().mkpath(G.m_MenuImagePath);
  // Red near the left edge and blue near the right must both survive the scaling in each dialog.
  WriteFileBytes(QStringLiteral("menu_img/M9.png"), test::LargePhoto());
  auto d = Open<PlainItemDialog>(Menu(QStringLiteral("M9"), QStringLiteral("a"), QStringLiteral("1")));
  auto e = Open<OptionItemDialog>(Menu(QStringLiteral("M9"), QStringLiteral("b"), QStringLiteral("1"),
                                       {Group(QStringLiteral("맵기"), QStringLiteral("1"), {QStringLiteral("보통"), QStringLiteral("0")})}));
  test::WaitForPictures();
  for (const QImage& shown : {d->메뉴사진->picture().toImage(), e->메뉴사진->picture().toImage()}) {
    ASSERT_EQ(shown.size(), QSize(245, 163));
    EXPECT_TRUE(test::Near(shown.pixelColor(20, 80), Qt::red));
    EXPECT_TRUE(test::Near(shown.pixelColor(225, 80), Qt::blue));
  }
}

TEST_F(ItemDialogTest, APictureFileThatCannotBeReadShowsThePlaceholder) {
  QDir().mkpath(G.m_MenuImagePath);
  QFile f(QDir(G.m_MenuImagePath).filePath(QStringLiteral("M8.png")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Bytes that are not an image, under a .png name.
  f.write("<html>");
  f.close();
  auto d = Open<PlainItemDialog>(Menu(QStringLiteral("M8"), QStringLiteral("a"), QStringLiteral("1")));
  test::WaitForPictures();
  EXPECT_EQ(d->메뉴사진->picture().toImage(), placeholder_.toImage());
  auto e = Open<OptionItemDialog>(Menu(QStringLiteral("M8"), QStringLiteral("b"), QStringLiteral("1"),
                                       {Group(QStringLiteral("맵기"), QStringLiteral("1"), {QStringLiteral("보통"), QStringLiteral("0")})}));
  test::WaitForPictures();
  EXPECT_EQ(e->메뉴사진->picture().toImage(), placeholder_.toImage());
}

// A dialog is built afresh for every tile touch; its skin is decoded once,
// and again only when its file changes.
TEST_F(ItemDialogTest, TheSkinIsDecodedOnceForEveryOpening) {
  CopySkins();
  const MenuRow row = Menu(QStringLiteral("M1"), QStringLiteral("a"), QStringLiteral("1"));
  // cacheKey identifies the decoded image; the same key on a second dialog means the skin was not
  // decoded again.
  const qint64 first = Open<PlainItemDialog>(row)->backgroundPicture().cacheKey();
  ASSERT_NE(first, 0);
  EXPECT_EQ(Open<PlainItemDialog>(row)->backgroundPicture().cacheKey(), first);
  // Replacing the file must give a new key and show the new blue content.
  const QString skin = QDir(G.m_SkinPath).filePath(QStringLiteral("0504.gif"));
  QImage other(645, 596, QImage::Format_RGB32);
  other.fill(Qt::blue);
  ASSERT_TRUE(QFile::remove(skin));
  ASSERT_TRUE(other.save(skin, "PNG"));  // the kiosk reads what the file holds, whatever its name
  const QImage again = Open<PlainItemDialog>(row)->backgroundPicture();
  EXPECT_NE(again.cacheKey(), first);
  EXPECT_EQ(again.pixelColor(10, 10), QColor(Qt::blue));
}

// The dialogs' 30 seconds count from when the filled dialog is on the
// screen: one that takes longer than that to draw stays open.
TEST_F(ItemDialogTest, TheCountdownStartsWhenTheFilledDialogHasBeenDrawn) {
  // Both dialog kinds must keep the same rule.
  for (bool options : {false, true}) {
    SCOPED_TRACE(options ? "option groups" : "plain");
    m_MenuTable.rows.push_back(
        Menu(QStringLiteral("M1"), QStringLiteral("a"), QStringLiteral("1"),
             {options ? Group(QStringLiteral("맵기"), QStringLiteral("1"), {QStringLiteral("보통"), QStringLiteral("0")})
                      : QString()}));
    const ItemDialogHost host{QPoint(100, 50), placeholder_, &cart_};
    std::unique_ptr<ItemDialogBase> d;
    if (options) d = std::make_unique<OptionItemDialog>(host);
    else d = std::make_unique<PlainItemDialog>(host);
    d->m_메뉴IDX = QString::number(m_MenuTable.RowCount() - 1);
    d->show();
    QCoreApplication::processEvents();  // on the screen, still empty
    // The first paint of the filled dialog takes 31000 ms on the fake clock, longer than the whole
    // countdown.
    test::SlowFirstPaint slow(clock_, d.get(), 31000);
    d->Form_Activate();
    QCoreApplication::processEvents();
    ASSERT_TRUE(slow.painted());
    // A countdown tick after that paint must not close the dialog, since its 30 s begin once the
    // filled dialog is drawn.
    d->Timer3_Timer();
    EXPECT_FALSE(d->unloaded());
    EXPECT_EQ(d->ssp타이머->caption(), QStringLiteral("31초"));
  }
}

TEST_F(ItemDialogTest, QuantityStepsStayWithin1And99AndRestartTheDeadline) {
  auto d = Open<PlainItemDialog>(Menu(QStringLiteral("M1"), QStringLiteral("떡"), QStringLiteral("300")));
  // 10 s pass before the step, so the deadline check shows it restarted from the step rather than
  // from the opening.
  clock_.ticks += 10000;
  // Index 0 is minus; at 1 the quantity stays 1, but the deadline still restarts.
  d->SetNum_Add_Click(0);
  EXPECT_EQ(d->SetNum->caption(), QStringLiteral("1"));
  EXPECT_EQ(d->m_CloseTick, int32_t(clock_.ticks + 30000));
  d->SetNum_Add_Click(1);
  d->SetNum_Add_Click(1);
  // 3 × 300 = 900.
  EXPECT_EQ(d->Total->caption(), QStringLiteral("900"));
  EXPECT_TRUE(d->m_SELECTED.endsWith(QStringLiteral("◈3◈300◈900")));
  // The 120 extra steps stop at 99: 99 × 300 = 29,700.
  for (int i = 0; i < 120; ++i) d->SetNum_Add_Click(1);
  EXPECT_EQ(d->SetNum->caption(), QStringLiteral("99"));
  EXPECT_EQ(d->Total->caption(), QStringLiteral("29,700"));
}

// The first five repeat ticks add nothing, and from the sixth each adds one; the release click
// adds one more. With 20 ticks, ticks 6 to 20 add 15, so 1 + 15 + 1 = 17.
TEST_F(ItemDialogTest, HeldPlusRepeatsFromTheSixthTick) {
  struct Case {
    int ticks;
    const char* quantity;
  };
  for (const Case& c : std::vector<Case>{{0, "2"}, {5, "2"}, {6, "3"}, {20, "17"}}) {
    auto d = Open<PlainItemDialog>(Menu(QStringLiteral("M1"), QStringLiteral("a"), QStringLiteral("10")));
    d->SetNum_Add_MouseDown(1);
    EXPECT_TRUE(d->AutoIncrement.isActive());
    for (int i = 0; i < c.ticks; ++i) d->AutoIncrement_Timer();
    d->SetNum_Add_MouseUp(1);
    EXPECT_FALSE(d->AutoIncrement.isActive());
    d->SetNum_Add_Click(1);  // the tap's own click, at the release
    EXPECT_EQ(d->SetNum->caption(), QString::fromUtf8(c.quantity)) << c.ticks;
  }
}

// A real click must step once without starting the held repeat; a double click steps twice.
TEST_F(ItemDialogTest, RealTapsMakeOneStepAndADoubleTapTwo) {
  auto d = Open<PlainItemDialog>(Menu(QStringLiteral("M1"), QStringLiteral("a"), QStringLiteral("10")));
  d->show();
  ASSERT_TRUE(test::WaitUntilExposed(*d, QStringLiteral("the item dialog")));
  const QPoint plus = d->SetNum_Add[1]->geometry().center();
  QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, plus);
  EXPECT_EQ(d->SetNum->caption(), QStringLiteral("2"));
  EXPECT_FALSE(d->AutoIncrement.isActive());
  QTest::mouseDClick(d->windowHandle(), Qt::LeftButton, {}, plus);
  EXPECT_EQ(d->SetNum->caption(), QStringLiteral("4"));
  EXPECT_FALSE(d->AutoIncrement.isActive());
}

TEST_F(ItemDialogTest, CountdownClosesAfterThirtySecondsWithoutAdding) {
  cart_ = QStringLiteral("old");
  const uint64_t load = clock_.ticks;
  auto d = Open<PlainItemDialog>(Menu(QStringLiteral("M1"), QStringLiteral("a"), QStringLiteral("10")));
  // Half a second in, the caption still shows 30초, and with 500 ms left it shows 1초, so shown
  // seconds round up.
  clock_.ticks = load + 500;
  d->Timer3_Timer();
  EXPECT_EQ(d->ssp타이머->caption(), QStringLiteral("30초"));
  clock_.ticks = load + 29500;
  d->Timer3_Timer();
  EXPECT_EQ(d->ssp타이머->caption(), QStringLiteral("1초"));
  // At exactly 30000 ms the dialog stays open; it closes only past that, leaving the cart as it
  // was.
  clock_.ticks = load + 30000;
  d->Timer3_Timer();
  EXPECT_FALSE(d->unloaded());
  clock_.ticks = load + 30001;
  d->Timer3_Timer();
  EXPECT_TRUE(d->unloaded());
  EXPECT_FALSE(d->Timer3.isActive());
  EXPECT_EQ(cart_, QStringLiteral("old"));
}

TEST_F(ItemDialogTest, HoldingAtTheLimitKeepsTheDialogOpen) {
  auto d = Open<PlainItemDialog>(Menu(QStringLiteral("M1"), QStringLiteral("a"), QStringLiteral("10")));
  // 98 steps bring the quantity to 99 before the hold.
  for (int i = 0; i < 98; ++i) d->SetNum_Add_Click(1);
  d->SetNum_Add_MouseDown(1);
  // Ticks of 50 ms with a countdown check every tenth tick. After 65 s, more than twice the
  // countdown, the dialog must still be open while plus is held at 99.
  for (int i = 0; i < 1300; ++i) {  // 65 s of ticks
    clock_.ticks += 50;
    d->AutoIncrement_Timer();
    if (i % 10 == 0) d->Timer3_Timer();
  }
  EXPECT_FALSE(d->unloaded());
  EXPECT_EQ(d->SetNum->caption(), QStringLiteral("99"));
}

TEST_F(ItemDialogTest, AddAppendsToThePickersCartAndCancelLeavesIt) {
  struct Case {
    QString before;
    int command;
    QString after;
  };
  const QString line = QStringLiteral("a◈1◈1◈10◈10");
  // An empty cart takes the line alone, and a filled one gets ◈◈◈ before it. Cancel (0) leaves any
  // cart as it was, and each closing leaves the command's button enabled.
  for (const Case& c : std::vector<Case>{{QString(), 3, line},
                                         {QStringLiteral("x◈1◈1◈5◈5"), 3, QStringLiteral("x◈1◈1◈5◈5◈◈◈") + line},
                                         {QStringLiteral("x"), 0, QStringLiteral("x")},
                                         {QString(), 0, QString()}}) {
    cart_ = c.before;
    auto d = Open<PlainItemDialog>(Menu(QStringLiteral("M1"), QStringLiteral("a"), QStringLiteral("10")));
    Command(*d, c.command);
    EXPECT_EQ(cart_, c.after);
    EXPECT_TRUE(d->unloaded());
    EXPECT_TRUE(d->CmdLabel[size_t(c.command)]->isEnabled());
  }
}

TEST_F(ItemDialogTest, HiddenPricesAreCoveredButStillInTheLine) {
  for (bool hide : {false, true}) {
    G.m_HidePrices = hide;
    auto d = Open<PlainItemDialog>(Menu(QStringLiteral("M1"), QStringLiteral("a"), QStringLiteral("1500")));
    // The price labels are covered only when prices are hidden.
    EXPECT_EQ(!d->picCover[0]->isHidden(), hide);
    EXPECT_EQ(!d->picCover[1]->isHidden(), hide);
    // The line carries the prices either way.
    EXPECT_EQ(d->m_SELECTED, QStringLiteral("a◈1◈1◈1500◈1500"));
    d->SetNum_Add_Click(1);
    Command(*d, 3);
    EXPECT_EQ(cart_, QStringLiteral("a◈1◈2◈1500◈3000"));
    cart_.clear();
  }
}

TEST_F(ItemDialogTest, AnAmountBeyond32BitsKeepsThePreviousLine) {
  // 1,100,000,000 fits in 32 bits, but twice it, 2,200,000,000, exceeds 2,147,483,647.
  auto d = Open<PlainItemDialog>(Menu(QStringLiteral("M1"), QStringLiteral("a"), QStringLiteral("1100000000")));
  EXPECT_EQ(d->Total->caption(), QStringLiteral("1,100,000,000"));
  d->SetNum_Add_Click(1);  // 2,200,000,000 does not fit
  // The quantity shows 2 while the total and the line keep the amount for 1.
  EXPECT_EQ(d->SetNum->caption(), QStringLiteral("2"));
  EXPECT_EQ(d->Total->caption(), QStringLiteral("1,100,000,000"));
  EXPECT_EQ(d->m_SELECTED, QStringLiteral("a◈1◈1◈1100000000◈1100000000"));
}

TEST_F(ItemDialogTest, DialogsStandBesideThePickerOfTheLayout) {
  struct Case {
    int screen;
    QPoint plain, options;
  };
  // With the host at (100, 50), layout 0 puts the plain dialog at offset (78, 80) and the option
  // dialog at (0, 10).
  for (const Case& c : std::vector<Case>{{0, {178, 130}, {100, 60}}, {1, {190, 250}, {125, 170}}}) {
    G.m_ScreenSize = c.screen;
    EXPECT_EQ(PlainItemDialog(ItemDialogHost{QPoint(100, 50), {}, &cart_}).pos(), c.plain) << c.screen;
    const OptionItemDialog o(ItemDialogHost{QPoint(100, 50), {}, &cart_});
    EXPECT_EQ(o.pos(), c.options) << c.screen;
    // The option dialog is 805 × 748 in both layouts.
    EXPECT_EQ(o.size(), QSize(805, 748));
  }
}

// --- Option dialog ------------------------------------------------------------

const QString kSpice = Group(QStringLiteral("맵기"), QStringLiteral("1"),
                             {QStringLiteral("순한맛"), QStringLiteral("0"), QStringLiteral("매운맛"), QStringLiteral("500")});
// Needs 2 of three check choices, unlike the one-of spice group with minimum 1.
const QString kTopping = Group(QStringLiteral("토핑"), QStringLiteral("2"),
                               {QStringLiteral("치즈"), QStringLiteral("1000"), QStringLiteral("계란"), QStringLiteral("700"),
                                QStringLiteral("파"), QStringLiteral("0")});
// No minimum given.
const QString kSide = Group(QStringLiteral("사이드"), QString(), {QStringLiteral("김밥"), QStringLiteral("2500")});

TEST_F(ItemDialogTest, GroupsArePackedNumberedAndCounted) {
  // The empty add2 is skipped, so the topping group becomes column 1 and is numbered 2).
  auto d = Open<OptionItemDialog>(
      Menu(QStringLiteral("M2"), QStringLiteral("라면"), QStringLiteral("4000"), {kSpice, QString(), kTopping}));
  EXPECT_EQ(d->lbl선택갯수->caption(), QStringLiteral("2"));
  EXPECT_EQ(d->cols[0].AddMenu_Title->caption(), QStringLiteral("1) 맵기"));
  // The topping title shows its minimum of 2; the spice title, minimum 1, shows none.
  EXPECT_EQ(d->cols[1].AddMenu_Title->caption(), QStringLiteral("2) 토핑 (최소: 2개 선택)"));
  for (int g = 2; g < 5; ++g) EXPECT_FALSE(d->laidOut(g)) << g;
  EXPECT_TRUE(d->oneOf(0));
  EXPECT_FALSE(d->oneOf(1));
  EXPECT_EQ(d->cols[1].AddMenu_Price[0]->caption(), QStringLiteral("(+1,000)"));
  EXPECT_EQ(d->cols[1].AddMenu_Price[2]->caption(), QStringLiteral("(+0)"));
  // The first one-of choice is chosen at opening; nothing is checked.
  EXPECT_EQ(d->m_SELECTED, QStringLiteral("라면◈1◈1◈4000◈4000◈◈맵기◈순한맛◈0"));
  // Topping needs two checks and has none, so the minimum is unmet.
  EXPECT_FALSE(d->m_MinOK);

  // Four side groups after an empty add1 fill columns 0 to 3, numbered 1) to 4).
  auto e = Open<OptionItemDialog>(Menu(QStringLiteral("M3"), QStringLiteral("b"), QStringLiteral("1"),
                                       {QString(), kSide, kSide, kSide, kSide}));
  EXPECT_EQ(e->lbl선택갯수->caption(), QStringLiteral("4"));
  EXPECT_EQ(e->cols[3].AddMenu_Title->caption(), QStringLiteral("4) 사이드"));
  EXPECT_FALSE(e->laidOut(4));
}

TEST_F(ItemDialogTest, RowsAndPriceTagsChooseAndTheTotalFollows) {
  auto d = Open<OptionItemDialog>(
      Menu(QStringLiteral("M2"), QStringLiteral("라면"), QStringLiteral("4000"), {kSpice, kTopping}));
  d->AddMenu_Price_Click(0, 1);  // a radio column: selects that row
  EXPECT_TRUE(d->cols[0].AddMenu_Option[1]->value());
  EXPECT_FALSE(d->cols[0].AddMenu_Option[0]->value());
  d->AddMenu_Price_Click(1, 0);  // a check column: toggles the row
  d->AddMenu_Price_Click(1, 1);
  EXPECT_TRUE(d->cols[1].AddMenu_Check[0]->value());
  // 4000 + 500 + 1000 + 700 = 6,200, and two toppings meet the minimum.
  EXPECT_EQ(d->Total->caption(), QStringLiteral("6,200"));
  EXPECT_TRUE(d->m_MinOK);
  d->AddMenu_Price_Click(1, 1);
  EXPECT_FALSE(d->cols[1].AddMenu_Check[1]->value());
  // Unchecking 계란 gives 6,200 - 700 = 5,500, below the minimum again.
  EXPECT_EQ(d->Total->caption(), QStringLiteral("5,500"));
  EXPECT_FALSE(d->m_MinOK);
  d->SetNum_Add_Click(1);
  // Two units: 2 × 5500 = 11000; each group with a choice follows an empty field.
  EXPECT_EQ(d->m_SELECTED, QStringLiteral("라면◈1◈2◈5500◈11000◈◈맵기◈매운맛◈500◈◈토핑◈치즈◈1000"));
}

TEST_F(ItemDialogTest, RealTapsOnRows) {
  auto d = Open<OptionItemDialog>(
      Menu(QStringLiteral("M2"), QStringLiteral("라면"), QStringLiteral("4000"), {kSpice, kTopping}));
  d->show();
  ASSERT_TRUE(test::WaitUntilExposed(*d, QStringLiteral("the item dialog")));
  auto tap = [&](QWidget* w) {
    // Clicks at the widget's centre in dialog coordinates, through the window as a touch would
    // arrive.
    QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, w->mapTo(d.get(), w->rect().center()));
  };
  tap(d->cols[0].AddMenu_Option[1]);
  tap(d->cols[1].AddMenu_Check[2]);
  EXPECT_TRUE(d->cols[0].AddMenu_Option[1]->value());
  EXPECT_TRUE(d->cols[1].AddMenu_Check[2]->value());
  // 4000 + 500 + 0 = 4500.
  EXPECT_EQ(d->m_SELECTED, QStringLiteral("라면◈1◈1◈4500◈4500◈◈맵기◈매운맛◈500◈◈토핑◈파◈0"));
}

TEST_F(ItemDialogTest, AddIsRefusedUntilTheMinimumIsMet) {
  cart_ = QStringLiteral("x");
  auto d = Open<OptionItemDialog>(
      Menu(QStringLiteral("M2"), QStringLiteral("라면"), QStringLiteral("4000"), {kTopping}));
  d->AddMenu_Price_Click(0, 0);
  // 20 s pass before the refused Add.
  clock_.ticks += 20000;
  d->CmdLabel_Click(3);  // a refusal does not wait
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, QStringLiteral("최소 선택 갯수를 확인하세요!"));
  EXPECT_EQ(boxes_.boxes[0].owner, d.get());
  EXPECT_FALSE(d->unloaded());
  EXPECT_TRUE(d->CmdLabel[3]->isEnabled());
  // The refusal restarts the countdown to the full 30 s.
  EXPECT_EQ(Remaining(d->m_CloseTick, TickCount()), 30000);
  EXPECT_EQ(cart_, QStringLiteral("x"));
  // Activation comes again after a message box: the choices stay.
  d->Form_Activate();
  EXPECT_TRUE(d->cols[0].AddMenu_Check[0]->value());
  d->AddMenu_Price_Click(0, 2);
  // With 치즈 and 파 the minimum of 2 is met: 4000 + 1000 + 0 = 5000, appended after ◈◈◈.
  Command(*d, 3);
  EXPECT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(d->unloaded());
  EXPECT_EQ(cart_, QStringLiteral("x◈◈◈라면◈1◈1◈5000◈5000◈◈토핑◈치즈◈1000◈파◈0"));
}

TEST_F(ItemDialogTest, ADiscountChoiceLowersThePriceByItsStoredAmount) {
  const QString discount = Group(QStringLiteral("할인"), QStringLiteral("1"),
                                 {QStringLiteral("쿠폰"), QStringLiteral("-500"), QStringLiteral("없음"), QStringLiteral("0")});
  const QString extras = Group(QStringLiteral("추가"), QStringLiteral("0"),
                               {QStringLiteral("음료 빼기"), QStringLiteral("-1,200"), QStringLiteral("치즈"), QStringLiteral("300")});
  auto d = Open<OptionItemDialog>(
      Menu(QStringLiteral("M2"), QStringLiteral("세트"), QStringLiteral("8000"), {discount, extras}));
  // The stored sign is shown after the "+".
  EXPECT_EQ(d->cols[0].AddMenu_Price[0]->caption(), QStringLiteral("(+-500)"));
  // 8000 - 500 = 7,500, with the one-of coupon chosen at opening.
  EXPECT_EQ(d->Total->caption(), QStringLiteral("7,500"));
  EXPECT_EQ(d->m_SELECTED, QStringLiteral("세트◈1◈1◈7500◈7500◈◈할인◈쿠폰◈-500"));
  d->AddMenu_Price_Click(1, 0);  // a check row, stored with a thousands comma
  d->SetNum_Add_Click(1);
  EXPECT_EQ(d->Total->caption(), QStringLiteral("12,600"));
  // "-1,200" counts as -1200: 8000 - 500 - 1200 = 6300 per unit and 12600 for two, and the line
  // keeps no comma.
  EXPECT_EQ(d->m_SELECTED, QStringLiteral("세트◈1◈2◈6300◈12600◈◈할인◈쿠폰◈-500◈◈추가◈음료 빼기◈-1200"));
}

TEST_F(ItemDialogTest, CommandsAreIgnoredOnceClosingHasBegun) {
  struct Case {
    bool options;
    int first, second;
    QString cart;
  };
  const QString plain = QStringLiteral("x◈◈◈a◈1◈1◈10◈10");
  const QString option = QStringLiteral("x◈◈◈a◈1◈1◈10◈10◈◈맵기◈순한맛◈0");
  for (const Case& c : std::vector<Case>{{false, 3, 3, plain},
                                         {false, 0, 3, QStringLiteral("x")},
                                         {true, 3, 3, option},
                                         {true, 0, 3, QStringLiteral("x")}}) {
    cart_ = QStringLiteral("x");
    const MenuRow row = Menu(QStringLiteral("M1"), QStringLiteral("a"), QStringLiteral("10"),
                             {c.options ? kSpice : QString()});
    std::unique_ptr<ItemDialogBase> d;
    if (c.options) d = Open<OptionItemDialog>(row);
    else d = Open<PlainItemDialog>(row);
    d->show();
    // The second tap comes during the 100 ms wait of the first.
    test::PostTap(d->CmdLabel[size_t(c.second)]);
    // A smaller step than Command's 600, so the first command's wait lasts long enough for the
    // posted tap to be delivered inside it.
    clock_.autoAdvance = 40;
    d->CmdLabel_Click(c.first);
    clock_.autoAdvance = 0;
    QCoreApplication::processEvents();
    // Only the first command counts: Add then Add adds once, and Cancel then Add adds nothing.
    EXPECT_EQ(cart_, c.cart) << c.options << c.first << c.second;
    EXPECT_TRUE(d->unloaded());
  }
}

TEST_F(ItemDialogTest, TheMinimumRefusalCarriesTheInformationIcon) {
  // Shows a real QMessageBox instead of recording into the fake list.
  InstallMessageBoxes();
  auto d = Open<OptionItemDialog>(Menu(QStringLiteral("M2"), QStringLiteral("a"), QStringLiteral("1"), {kTopping}));
  d->show();
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString text;
  // Runs inside the box's modal loop, reads its icon and text, then accepts it.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        icon = box->icon();
        text = box->text();
        box->accept();
      }
  });
  d->CmdLabel_Click(3);
  // Back to the fake boxes for the rest of the fixture.
  SetMessageBoxes(&boxes_);
  EXPECT_EQ(text, QStringLiteral("최소 선택 갯수를 확인하세요!"));
  EXPECT_EQ(icon, QMessageBox::Information);
  EXPECT_FALSE(d->unloaded());
}

// A message box during which the countdown runs out.
class ExpiringBoxes : public MessageBoxService {
 public:
  ItemDialogBase* dialog = nullptr;
  test::FakeClock* clock = nullptr;
  void Critical(const QString&, QWidget*) override {}
  // Moves the clock past 30 s and runs a countdown tick while the box is still up.
  void Plain(const QString&, QWidget*) override {
    clock->ticks += 31000;
    dialog->Timer3_Timer();
  }
};

TEST_F(ItemDialogTest, DeadlineDuringTheRefusalClosesWithoutAdding) {
  auto d = Open<OptionItemDialog>(Menu(QStringLiteral("M2"), QStringLiteral("a"), QStringLiteral("1"), {kTopping}));
  ExpiringBoxes boxes;
  boxes.dialog = d.get();
  boxes.clock = &clock_;
  SetMessageBoxes(&boxes);
  // The countdown closes the dialog during the refusal, and the Add must not append once the box
  // returns.
  d->CmdLabel_Click(3);
  SetMessageBoxes(&boxes_);
  EXPECT_TRUE(d->unloaded());
  EXPECT_EQ(cart_, QString());
}

// The real box, the dialog never activated (X11 without a window manager):
// the countdown still finds the dialog's own box and closes it first.
TEST_F(ItemDialogTest, TheDeadlineClosesTheDialogsOwnOpenBox) {
  InstallMessageBoxes();
  auto d = Open<OptionItemDialog>(Menu(QStringLiteral("M2"), QStringLiteral("a"), QStringLiteral("1"), {kTopping}));
  bool leftOpen = false;
  QObject scope;
  // 50 ms into the real box's loop the deadline passes. 100 ms later any modal box still up is
  // recorded and rejected so the test can end.
  QTimer::singleShot(50, &scope, [&] {
    clock_.ticks += 31000;
    d->Timer3_Timer();
    QTimer::singleShot(100, &scope, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        leftOpen = true;
        box->reject();
      }
    });
  });
  d->CmdLabel_Click(3);
  EXPECT_FALSE(leftOpen) << "the box outlived its dialog";
  EXPECT_TRUE(d->unloaded());
  EXPECT_EQ(cart_, QString());
}

TEST_F(ItemDialogTest, ScrollAreasToggleOnlyWithFourOrFiveGroups) {
  auto five = Open<OptionItemDialog>(
      Menu(QStringLiteral("M5"), QStringLiteral("a"), QStringLiteral("1"), {kSide, kSide, kSide, kSide, kSide}));
  std::vector<int> lefts;
  // Five columns lie 230 px apart, and commands 1 and 2 here each switch them between 0 and -690.
  // The last column always lies 920 px right of the first, and the buttons stay enabled.
  for (int cmd : {1, 2, 2}) {
    five->CmdLabel_Click(cmd);
    lefts.push_back(five->cols[0].picList->x());
    EXPECT_EQ(five->cols[4].picList->x(), five->cols[0].picList->x() + 4 * 230);
    EXPECT_TRUE(five->CmdLabel[size_t(cmd)]->isEnabled());
  }
  EXPECT_EQ(lefts, (std::vector<int>{-690, 0, -690}));
  EXPECT_FALSE(five->unloaded());

  auto three = Open<OptionItemDialog>(
      Menu(QStringLiteral("M3"), QStringLiteral("a"), QStringLiteral("1"), {kSide, kSide, kSide}));
  clock_.ticks += 25000;
  // With three groups, command 2 moves nothing but restarts the 30 s countdown after 25 s had
  // passed.
  three->CmdLabel_Click(2);
  EXPECT_EQ(three->cols[0].picList->x(), 0);
  EXPECT_EQ(Remaining(three->m_CloseTick, TickCount()), 30000);
}

TEST_F(ItemDialogTest, EightChoicesLieFortyPixelsApart) {
  QStringList choices;
  for (int i = 0; i < 8; ++i) choices << QStringLiteral("c%1").arg(i) << QStringLiteral("100");
  auto d = Open<OptionItemDialog>(Menu(QStringLiteral("M8"), QStringLiteral("a"), QStringLiteral("1"),
                                       {Group(QStringLiteral("g"), QStringLiteral("0"), choices)}));
  ASSERT_EQ(d->cols[0].AddMenu_Check.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    // Rows start at 40 and step by 40, so the eighth sits at 320, below picBack's height.
    EXPECT_EQ(d->cols[0].AddMenu_Check[size_t(i)]->y(), 40 + 40 * i);
    EXPECT_EQ(d->cols[0].AddMenu_Price[size_t(i)]->y(), 40 + 40 * i);
  }
  EXPECT_GT(d->cols[0].AddMenu_Check[7]->y(), d->picBack->height());
  // Nothing checked and no minimum: no part for the group.
  EXPECT_EQ(d->m_SELECTED, QStringLiteral("a◈1◈1◈1◈1"));
  EXPECT_TRUE(d->m_MinOK);
}

TEST_F(ItemDialogTest, OptionDialogShowsPricesWhateverTheSetting) {
  // Unlike the plain dialog, the option dialog shows its prices with G.m_HidePrices on.
  G.m_HidePrices = true;
  auto d = Open<OptionItemDialog>(Menu(QStringLiteral("M2"), QStringLiteral("a"), QStringLiteral("1200"), {kSpice}));
  EXPECT_EQ(d->메뉴가격->caption(), QStringLiteral("1,200"));
  EXPECT_FALSE(d->메뉴가격->isHidden());
  EXPECT_EQ(d->Total->caption(), QStringLiteral("1,200"));
  // The dialog must still render to an image with the setting on.
  const QImage shot = d->grab().toImage();
  EXPECT_FALSE(shot.isNull());
}

// --- The picker's seam ---------------------------------------------------------

TEST_F(ItemDialogTest, PickerSeamOpensTheDialogModallyAndAppendsOnAdd) {
  struct Case {
    bool withOptions;
    int command;
    QString cart;
  };
  // Row 0 is plain and row 1 has the spice group, matching the m_메뉴IDX values below.
  m_MenuTable.rows.push_back(Menu(QStringLiteral("M1"), QStringLiteral("떡"), QStringLiteral("300")));
  m_MenuTable.rows.push_back(Menu(QStringLiteral("M2"), QStringLiteral("면"), QStringLiteral("100"), {kSpice}));
  InstallItemDialogs();
  QWidget picker;
  picker.move(30, 40);
  for (const Case& c : std::vector<Case>{{false, 3, QStringLiteral("x◈◈◈떡◈1◈1◈300◈300")},
                                         {true, 3, QStringLiteral("x◈◈◈면◈1◈1◈100◈100◈◈맵기◈순한맛◈0")},
                                         {true, 0, QStringLiteral("x")}}) {
    ItemDialogCall call;
    call.withOptions = c.withOptions;
    call.m_SRL = c.withOptions ? QStringLiteral("M2") : QStringLiteral("M1");
    call.m_메뉴IDX = c.withOptions ? QStringLiteral("1") : QStringLiteral("0");
    call.picker = &picker;
    QString cart = QStringLiteral("x");
    ItemDialogBase* seen = nullptr;
    bool wide = false;
    QPoint at;
    // Inside the modal loop: fill as the activation does, then touch a command.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<ItemDialogBase*>(w); d && d->isVisible()) seen = d;
      ASSERT_NE(seen, nullptr);
      at = seen->pos();
      wide = dynamic_cast<OptionItemDialog*>(seen) != nullptr;
      seen->Form_Activate();
      clock_.autoAdvance = 600;
      seen->CmdLabel_Click(c.command);
      clock_.autoAdvance = 0;
    });
    // Returns only after the dialog closes, with the cart appended on Add and left as it was on
    // cancel (0).
    ItemDialogs().Open(call, cart);
    EXPECT_EQ(cart, c.cart);
    // Relative to the picker at (30, 40): plain offset (78, 80), option offset (0, 10).
    EXPECT_EQ(at, c.withOptions ? QPoint(30, 50) : QPoint(108, 120));
    EXPECT_EQ(wide, c.withOptions);
    // No item dialog is left as a top-level widget once Open returns.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(dynamic_cast<ItemDialogBase*>(w), nullptr);
  }
  // Unset so later tests do not open dialogs through the seam.
  SetItemDialogOpener(nullptr);
}

// --- Screenshots --------------------------------------------------------------

// The dialog over a dimmed picker-sized backdrop, where the layout puts it.
void SaveOverPicker(QWidget& dialog, const QSize& picker, const QPoint& origin, const QString& name) {
  QImage canvas(picker, QImage::Format_RGB32);
  canvas.fill(QColor(100, 100, 100));
  {
    QPainter p(&canvas);
    // Draws the grabbed dialog at its position relative to origin, the picker's top-left.
    p.drawPixmap(dialog.pos() - origin, dialog.grab());
  }
  QDir dir(QStringLiteral(KIOSK_SCREENSHOT_DIR));
  dir.mkpath(QStringLiteral("."));
  // Saved as name.png in KIOSK_SCREENSHOT_DIR.
  ASSERT_TRUE(canvas.save(dir.filePath(name + QStringLiteral(".png"))));
}

TEST_F(ItemDialogTest, Screenshots) {
  CopySkins();
  QDir().mkpath(G.m_MenuImagePath);
  // A food picture already at the dialogs' picture size, saved as M1.png, which both rows below
  // use.
  QImage food(245, 163, QImage::Format_RGB32);
  food.fill(QColor(0xF4, 0xC0, 0x7A));
  {
    QPainter p(&food);
    p.setBrush(QColor(0xC8, 0x4B, 0x1E));
    p.drawEllipse(60, 20, 125, 125);
  }
  ASSERT_TRUE(food.save(QDir(G.m_MenuImagePath).filePath(QStringLiteral("M1.png"))));
  // Layout 0 is shot over a 1024 × 768 backdrop and layout 1 over 1080 × 960.
  for (int screen : {0, 1}) {
    G.m_ScreenSize = screen;
    const QSize picker = screen == 1 ? QSize(1080, 960) : QSize(1024, 768);
    const QString suffix = screen == 1 ? QStringLiteral("_1080x960") : QStringLiteral("_1024x768");
    m_MenuTable = {};
    m_MenuTable.rows.push_back(Menu(QStringLiteral("M1"), QStringLiteral("얼큰 해물 칼국수"), QStringLiteral("12000")));
    // All five groups, enough for the scroll commands to apply.
    m_MenuTable.rows.push_back(Menu(QStringLiteral("M1"), QStringLiteral("라면 정식"), QStringLiteral("6500"),
                                    {kSpice, kTopping, kSide, kSide, kSide}));
    PlainItemDialog a(ItemDialogHost{QPoint(0, 0), placeholder_, &cart_});
    a.m_메뉴IDX = QStringLiteral("0");
    a.Form_Activate();
    // Quantity 2 in the plain shot.
    a.SetNum_Add_Click(1);
    SaveOverPicker(a, picker, QPoint(0, 0), QStringLiteral("frmMenuSelectSubA") + suffix);
    OptionItemDialog b(ItemDialogHost{QPoint(0, 0), placeholder_, &cart_});
    b.m_메뉴IDX = QStringLiteral("1");
    b.Form_Activate();
    // 치즈 and 계란 checked, meeting the topping minimum.
    b.AddMenu_Price_Click(1, 0);
    b.AddMenu_Price_Click(1, 1);
    SaveOverPicker(b, picker, QPoint(0, 0), QStringLiteral("frmMenuSelectSubB") + suffix);
  }
}

}  // namespace
}  // namespace kiosk
