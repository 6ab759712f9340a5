/*
 * Calls the pure picker helpers with fixed inputs: tab and tile paging, cart scrolling, countdown
 * text with wrap-safe deadlines, reading and editing the ◈-separated cart string, name and price
 * tops, tile price text and picture file names.
 */
#include <gtest/gtest.h>

#include "menu/picker_catalogue.h"
#include "menu/picker_logic.h"

namespace kiosk {
namespace {

QStringList Categories(int n) {
  QStringList c;
  for (int i = 1; i <= n; ++i) c << QStringLiteral("C%1").arg(i);
  return c;
}

struct TabCase {
  int categories;
  const char* category;
  int direction;
  int first, last, current;
};
class TabPages : public testing::TestWithParam<TabCase> {};
TEST_P(TabPages, ShowTheRightFive) {
  const TabCase& c = GetParam();
  const TabPage p = TabPageFor(Categories(c.categories), QString::fromUtf8(c.category), c.direction);
  EXPECT_EQ(p.first, c.first);
  EXPECT_EQ(p.last, c.last);
  EXPECT_EQ(p.current, c.current);
}
// Tabs come five to a page. With seven categories, +1 from C1 goes to 5..6 and wraps back from
// there, and -1 from the first page wraps to the last. Five categories never page, and an unknown
// name gives current -1.
INSTANTIATE_TEST_SUITE_P(Cases, TabPages,
                         testing::Values(TabCase{7, "C1", 0, 0, 4, 0}, TabCase{7, "C1", +1, 5, 6, 0},
                                         TabCase{7, "C6", +1, 0, 4, 5}, TabCase{7, "C1", -1, 5, 6, 0},
                                         TabCase{7, "C7", -1, 0, 4, 6}, TabCase{5, "C3", -1, 0, 4, 2},
                                         TabCase{5, "C3", +1, 0, 4, 2}, TabCase{7, "nope", 0, 0, 4, -1},
                                         TabCase{0, "C1", 0, 0, -1, -1}));

// Each run adds n entries of nine cells, category first, named category-index, so entry e starts
// at cell 9e.
QStringList Table(const QList<QPair<QString, int>>& runs) {
  QStringList t;
  for (const auto& [category, n] : runs)
    for (int i = 0; i < n; ++i) t << category << QStringLiteral("%1-%2").arg(category).arg(i) << "1000" << "" << "c"
                                  << "0" << "" << "" << "";
  return t;
}

TEST(TilePages, TwentyOneEntriesPageAndWrap) {
  // B's 21 entries are entries 3 to 23, which at 20 per page makes pages 3..22 and 23..23.
  const QStringList t = Table({{"A", 3}, {"B", 21}, {"A", 2}});
  int32_t page = 0;
  TilePage p = TilePageFor(t, "B", page, 0, 20);
  EXPECT_EQ(p.label, "1/2");
  EXPECT_EQ(p.first, 3);
  EXPECT_EQ(p.last, 22);
  p = TilePageFor(t, "B", page, +1, 20);
  EXPECT_EQ(p.label, "2/2");
  EXPECT_EQ(p.first, 23);
  EXPECT_EQ(p.last, 23);
  // Moving past the last page wraps page to 0, and -1 from 0 wraps to the last page.
  p = TilePageFor(t, "B", page, +1, 20);
  EXPECT_EQ(page, 0);
  p = TilePageFor(t, "B", page, -1, 20);
  EXPECT_EQ(p.label, "2/2");
  // A repeated name shows the first run only.
  page = 0;
  p = TilePageFor(t, "A", page, 0, 20);
  EXPECT_EQ(p.first, 0);
  EXPECT_EQ(p.last, 2);
  EXPECT_EQ(p.label, "");
  EXPECT_FALSE(TilePageFor(t, "none", page, 0, 20).found);
  EXPECT_FALSE(TilePageFor({}, "A", page, 0, 20).found);
}

TEST(CartScroll, StepsStopAtBothEnds) {
  // Ten rows of the 1024 x 768 list: 1395 high in a 415 viewport.
  std::vector<int> tops;
  int top = 0;
  // The lowest top is 415 - 1395 = -980, so the steps stop there going down and at 0 going up.
  for (int i = 0; i < 4; ++i) tops.push_back(top = CartScrollTop(1395, 415, top, -420));
  for (int i = 0; i < 3; ++i) tops.push_back(top = CartScrollTop(1395, 415, top, +420));
  EXPECT_EQ(tops, (std::vector<int>{-420, -840, -980, -980, -560, -140, 0}));
  EXPECT_EQ(CartScrollTop(275, 415, -100, -420), 0);
}

TEST(Countdown, TextAndWrap) {
  // The text is whole seconds plus one: 30000 ms gives 31, 29999 and 29000 give 30, and 0 still
  // shows 1. Only a negative time shows nothing.
  EXPECT_EQ(CountdownText(30000), "31초");
  EXPECT_EQ(CountdownText(29999), "30초");
  EXPECT_EQ(CountdownText(29000), "30초");
  EXPECT_EQ(CountdownText(999), "1초");
  EXPECT_EQ(CountdownText(0), "1초");
  EXPECT_EQ(CountdownText(-1), "");
  // Across the counter's wrap the deadline still lies 30 s ahead.
  const int32_t now = INT32_MAX - 100;
  const int32_t deadline = DeadlineAfter(now, 30000);
  EXPECT_EQ(Remaining(deadline, now), 30000);
  EXPECT_EQ(Remaining(deadline, DeadlineAfter(now, 30001)), -1);
}

const QString S = QStringLiteral("◈");
// Lines are split by ◈◈◈ and fields by ◈, with quantity, unit price and amount at fields 2 to 4.
// 라면 carries two option groups split by ◈◈.
const QString kCart = QStringLiteral(
    "김밥◈1◈2◈3000◈6000◈◈◈라면◈1◈1◈4500◈4500◈◈맵기◈매운맛◈500◈◈토핑◈치즈◈1000◈계란◈500◈◈◈콜라◈1◈3◈1500◈4500");

TEST(CartList, ReadsRowsSummariesAndTotal) {
  const CartView v = ReadCartView(kCart);
  ASSERT_EQ(v.rows.size(), 3u);
  // The total is 6000 + 4500 + 4500. The serial is the 1-based line number, not a stored field.
  EXPECT_EQ(v.total, 15000);
  EXPECT_EQ(v.rows[1].serial, "2");
  EXPECT_EQ(v.rows[1].price, "4,500원");
  EXPECT_EQ(v.rows[1].quantity, "1");
  EXPECT_EQ(v.rows[1].unitPrice, "4500");
  EXPECT_TRUE(v.rows[1].hasOptions);
  EXPECT_EQ(v.rows[1].options, "맵기:매운맛 / 토핑:치즈,계란");
  EXPECT_FALSE(v.rows[0].hasOptions);
  EXPECT_TRUE(ReadCartView(QString()).rows.empty());
}

TEST(CartList, RewriteKeepsEverythingButQuantityAndAmount) {
  EXPECT_EQ(RewriteCartLine(kCart, 1, "3", "4500", S),
            QStringLiteral("김밥◈1◈2◈3000◈6000◈◈◈라면◈1◈3◈4500◈13500◈◈맵기◈매운맛◈500◈◈토핑◈치즈◈1000◈계란◈500"
                           "◈◈◈콜라◈1◈3◈1500◈4500"));
  EXPECT_FALSE(RewriteCartLine(kCart, 3, "1", "1", S));
  EXPECT_FALSE(RewriteCartLine(QStringLiteral("x"), 0, "1", "1", S));
  // An amount beyond 32 bits is refused; the cart stays.
  EXPECT_FALSE(RewriteCartLine(QStringLiteral("a◈1◈1◈100000000◈100000000"), 0, "99", "100000000", S));
}

TEST(CartList, DeleteAndAppend) {
  EXPECT_EQ(RemoveCartLine(kCart, 1, S), QStringLiteral("김밥◈1◈2◈3000◈6000◈◈◈콜라◈1◈3◈1500◈4500"));
  EXPECT_EQ(RemoveCartLine(QStringLiteral("a◈1◈1◈1◈1"), 0, S), QString());
  EXPECT_FALSE(RemoveCartLine(kCart, 5, S));
  EXPECT_EQ(AppendCartLine(QString(), "x"), "x");
  // Appending to an empty cart adds no separator.
  EXPECT_EQ(AppendCartLine("a", "x"), "a◈◈◈x");
}

TEST(CartList, NamePlacement) {
  EXPECT_EQ(NamePriceTops(false, false).name, 25);
  EXPECT_EQ(NamePriceTops(false, true).price, 59);
  EXPECT_EQ(NamePriceTops(true, false).price, 39);
  EXPECT_EQ(NamePriceTops(true, true).name, 5);
}

TEST(TilePrice, GroupsNumbersAndKeepsOtherTexts) {
  // Digit strings get a comma every three digits. Any other text, even empty, is kept and just
  // gets 원.
  EXPECT_EQ(TilePriceText("1000"), "1,000원");
  EXPECT_EQ(TilePriceText("1234567"), "1,234,567원");
  EXPECT_EQ(TilePriceText("시가"), "시가원");
  EXPECT_EQ(TilePriceText(""), "원");
}

TEST(MenuPictures, CodesThatLeaveTheFolderNameNoFile) {
  EXPECT_EQ(MenuPictureName("101"), "101.png");
  // Empty codes, path separators, a drive colon or a leading dot give no file name.
  for (const char* bad : {"", "../x", "a/b", "a\\b", "c:x", ".hidden"}) EXPECT_EQ(MenuPictureName(bad), "") << bad;
  EXPECT_EQ(MenuPictureName(QStringLiteral("a\nb")), "");
}

}  // namespace
}  // namespace kiosk
