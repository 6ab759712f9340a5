/*
 * Checks LayOutOrder, which turns a cart string into an OrderDrawing made of texts, dotted rules,
 * per-row positions, a list height and a grouped total. It also checks GroupedNumber. Lay fills an
 * OrderListInput with a fixed width, a fixed row height and the measurer below, so every expected
 * coordinate can be worked out by hand from point sizes and character counts. In a cart, fields
 * are split by kSep; two separators in a row begin an option group and three begin a new cart
 * line. The failure cases check that layout stops at a malformed step, keeps what it already drew
 * and leaves the total empty.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "reception/order_list.h"

namespace kiosk {
namespace {

const QString kSep = QStringLiteral("◈");

// Half the point size per character wide, the point size plus 10 high: the
// amount's width at 16 points differs from its width at 20.
class FixedMeasurer : public OrderTextMeasurer {
 public:
  double Width(const QString& text, int pointSize) const override { return text.size() * pointSize * 0.5; }
  // So a name at 16 points takes 26 px and a choice at 13 points takes 23 px, the steps seen in
  // the expected y values.
  int LineHeight(int pointSize) const override { return pointSize + 10; }
};

// Amounts are right-aligned against this width: each starts at kWidth minus its measured width
// minus 95.
constexpr int kWidth = 494;
constexpr int kRowHeight = 40;

// The defaults give a list with prices shown and the full row count; only the hiding and failure
// tests change them.
OrderDrawing Lay(const QString& cart, bool hidePrices = false, int rowCount = kOrderRowCount) {
  // Static, so the pointer stored in every input stays valid for each call.
  static const FixedMeasurer measurer;
  OrderListInput in;
  in.cart = cart;
  in.sep = kSep;
  in.hidePrices = hidePrices;
  in.listWidth = kWidth;
  in.rowHeight = kRowHeight;
  in.rowCount = rowCount;
  in.measurer = &measurer;
  return LayOutOrder(in);
}

// Streams the text with each coordinate check so a failure names the entry that moved.
void ExpectText(const OrderText& t, int x, int y, const QString& text, int size, uint32_t colour) {
  EXPECT_EQ(t.text, text);
  EXPECT_EQ(t.x, x) << t.text.toStdString();
  EXPECT_EQ(t.y, y) << t.text.toStdString();
  EXPECT_EQ(t.pointSize, size) << t.text.toStdString();
  EXPECT_EQ(t.colour, colour) << t.text.toStdString();
}

TEST(OrderLayout, EmptyCartClearsTheListAndShowsZero) {
  // An empty cart counts as complete; the 20 px height is the bottom margin that the other tests
  // also add below the last line.
  const OrderDrawing d = Lay("");
  EXPECT_TRUE(d.complete);
  EXPECT_TRUE(d.texts.empty());
  EXPECT_TRUE(d.rules.empty());
  EXPECT_TRUE(d.rows.empty());
  EXPECT_EQ(d.listHeight, 20);
  EXPECT_EQ(d.total, "0");
}

TEST(OrderLayout, OneLineAmountMeasuredAtNameSizePrintedLarger) {
  const OrderDrawing d = Lay("라면◈1◈2◈4500◈9000");
  ASSERT_TRUE(d.complete);
  ASSERT_EQ(d.texts.size(), 2u);
  // The name sits at the row's top, at x 10 and y 10, numbered from 1; the amount below it starts
  // at 10 + 40 + 5 = 55.
  ExpectText(d.texts[0], 10, 10, "1) 라면", 16, 0x000000);
  // "9,000원" is 6 characters: 48 px at 16 points (60 at 20).
  ExpectText(d.texts[1], kWidth - 48 - 95, 10 + kRowHeight + 5, "9,000원", 20, 0x000000);
  ASSERT_EQ(d.rows.size(), 1u);
  EXPECT_EQ(d.rows[0].row, 0);
  EXPECT_EQ(d.rows[0].top, 10);
  EXPECT_EQ(d.rows[0].quantity, "2");
  EXPECT_EQ(d.rows[0].unitPrice, "4500");
  EXPECT_TRUE(d.rules.empty());
  // 55 is the amount's y and 30 its line height at 20 points, so it ends at 85; the 20 px margin
  // follows.
  EXPECT_EQ(d.listHeight, 55 + 30 + 20);
  EXPECT_EQ(d.total, "9,000");
}

TEST(OrderLayout, SecondLineBelowDottedRuleNumberedTwo) {
  const OrderDrawing d = Lay("라면◈1◈2◈4500◈9000◈◈◈김밥◈1◈1◈12500◈12500");
  ASSERT_TRUE(d.complete);
  ASSERT_EQ(d.rules.size(), 1u);
  const OrderRule& r = d.rules[0];
  // The first line's amount ends at 55 + 30 = 85.
  EXPECT_EQ(r.x1, 10);
  // The rule lies 10 px below that end: 85 + 10 = 95.
  EXPECT_EQ(r.y1, 95);
  EXPECT_EQ(r.x2, kWidth - 5);
  EXPECT_EQ(r.y2, 95);
  EXPECT_TRUE(r.dotted);
  EXPECT_EQ(r.colour, 0xC0C0FFu);
  ASSERT_EQ(d.texts.size(), 4u);
  // The next name starts 10 px below the rule, at 95 + 10 = 105, which is also the second row's
  // top.
  ExpectText(d.texts[2], 10, 105, "2) 김밥", 16, 0x000000);
  // "12,500원" is 7 characters: 56 px at 16 points.
  ExpectText(d.texts[3], kWidth - 56 - 95, 105 + kRowHeight + 5, "12,500원", 20, 0x000000);
  ASSERT_EQ(d.rows.size(), 2u);
  EXPECT_EQ(d.rows[1].row, 1);
  EXPECT_EQ(d.rows[1].top, 105);
  // The second amount sits at 105 + 45 = 150 and ends 30 px lower.
  EXPECT_EQ(d.listHeight, 150 + 30 + 20);
  EXPECT_EQ(d.total, "21,500");
}

// One cart line with two option groups: 토핑 with two priced choices and 맵기 with one free choice.
const QString kTwoGroups = QStringLiteral("라면◈1◈2◈4500◈9000◈◈토핑◈치즈◈500◈계란◈1000◈◈맵기◈순한맛◈0");

TEST(OrderLayout, FirstOptionGroupPulledUpBesideTheAmount) {
  const OrderDrawing d = Lay(kTwoGroups);
  ASSERT_TRUE(d.complete);
  ASSERT_EQ(d.texts.size(), 7u);
  // Amount line ends at 85; 50 up, then 5 down.
  ExpectText(d.texts[2], 20, 40, "토핑", 13, 0xE6934B);
  // Each choice is one 13-point line lower, 23 px, giving 40, 63 and 86; prices are grouped and
  // wrapped as ( + n원 ).
  ExpectText(d.texts[3], 20, 63, "치즈 ( + 500원 )", 13, 0x5E5E9D);
  ExpectText(d.texts[4], 20, 86, "계란 ( + 1,000원 )", 13, 0x5E5E9D);
  // A new group title starts 5 px below the last line: 86 + 23 + 5 = 114.
  ExpectText(d.texts[5], 20, 114, "맵기", 13, 0xE6934B);
  ExpectText(d.texts[6], 20, 137, "순한맛 ( + 0원 )", 13, 0x5E5E9D);
  // The last choice ends at 137 + 23 = 160, below the amount's 85, so the options set the height
  // before the 20 px margin.
  EXPECT_EQ(d.listHeight, 160 + 20);
  EXPECT_EQ(d.total, "9,000");
}

TEST(OrderLayout, PricesHiddenKeepTitlesBelowTheNameAndTheTotal) {
  const OrderDrawing d = Lay(kTwoGroups + "◈◈◈김밥◈1◈1◈3000◈3000", true);
  ASSERT_TRUE(d.complete);
  QStringList texts;
  for (const OrderText& t : d.texts) texts << t.text;
  // With prices hidden, neither choices nor amounts are drawn, only names and group titles.
  EXPECT_EQ(texts, (QStringList{"1) 라면", "토핑", "맵기", "2) 김밥"}));
  // No pull-up: the first title starts 5 px below the row's bottom + 5.
  ExpectText(d.texts[1], 20, 10 + kRowHeight + 10, "토핑", 13, 0xE6934B);
  EXPECT_GT(d.texts[1].y, d.rows[0].top + kRowHeight);
  // The first title ends at 60 + 23; the next starts 5 px lower, at 88.
  ExpectText(d.texts[2], 20, 60 + 23 + 5, "맵기", 13, 0xE6934B);
  // The next entry follows the last title: 111 + 10 for the rule, + 10.
  ExpectText(d.texts[3], 10, 131, "2) 김밥", 16, 0x000000);
  EXPECT_EQ(d.rows.size(), 2u);
  // The total still sums the line amounts: 9,000 + 3,000.
  EXPECT_EQ(d.total, "12,000");
}

TEST(OrderLayout, SingleFieldPartsTakeNoRowNumberOrAmount) {
  // A bare title, and a line that is a bare name.
  const OrderDrawing d = Lay("라면◈1◈2◈4500◈9000◈◈토핑◈◈◈김밥◈◈◈우동◈1◈1◈5000◈5000");
  ASSERT_TRUE(d.complete);
  QStringList texts;
  for (const OrderText& t : d.texts) texts << t.text;
  // The bare title draws nothing, and the bare-name line is neither numbered nor given a row. The
  // number therefore counts drawn entries only, so 우동 is 2) although it is the cart's third line.
  EXPECT_EQ(texts, (QStringList{"1) 라면", "9,000원", "2) 우동", "5,000원"}));
  ASSERT_EQ(d.rows.size(), 2u);
  EXPECT_EQ(d.rows[0].row, 0);
  // Rows follow the cart's lines: line 2 is shown by row 2.
  EXPECT_EQ(d.rows[1].row, 2);
  // The total takes only the two full lines: 9,000 + 5,000.
  EXPECT_EQ(d.total, "14,000");
}

TEST(OrderLayout, LargestCartDrawsEveryLineAndTheWholeTotal) {
  QStringList lines;
  // Each line costs 3,000 with a 500 choice; the 25 × 3,000 = 75,000 total shows that choice
  // prices are not added to it.
  for (int i = 0; i < kOrderRowCount; ++i) lines << "김밥◈1◈1◈3000◈3000◈◈맛◈참치◈500";
  const OrderDrawing d = Lay(lines.join("◈◈◈"));
  ASSERT_TRUE(d.complete);
  ASSERT_EQ(d.rows.size(), size_t(kOrderRowCount));
  EXPECT_EQ(d.rows.back().row, kOrderRowCount - 1);
  EXPECT_EQ(d.total, "75,000");
  // Each line draws four texts (its name, amount, title and choice), so the last line's name is
  // fourth from the end.
  EXPECT_EQ(d.texts[d.texts.size() - 4].text, "25) 김밥");
  // The list reaches past the last row because that line's amount and options lie below the row's
  // top plus the row height.
  EXPECT_GT(d.listHeight, d.rows.back().top + kRowHeight);
}

// One malformed cart, with the texts and rows the layout must have kept when it stopped.
struct FailureCase {
  const char* name;
  QString cart;
  bool hidePrices;
  int rowCount;
  QStringList drawn;      // texts laid out before the failing step
  size_t visibleRows;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class OrderLayoutFailure : public testing::TestWithParam<FailureCase> {};

// A failed layout is marked incomplete and gives no total, but its texts and rows stay as far as
// they got.
TEST_P(OrderLayoutFailure, EndsAtTheFailingStepKeepingWhatWasDrawn) {
  const FailureCase& c = GetParam();
  const OrderDrawing d = Lay(c.cart, c.hidePrices, c.rowCount);
  EXPECT_FALSE(d.complete);
  QStringList texts;
  for (const OrderText& t : d.texts) texts << t.text;
  EXPECT_EQ(texts, c.drawn);
  EXPECT_EQ(d.rows.size(), c.visibleRows);
  EXPECT_TRUE(d.total.isEmpty());
}

// A name is drawn before the line's other fields are checked, and a row needs the unit price.
// Adding 200,000,000 to 2,000,000,000 passes 2,147,483,647, so b gets its name and row but no
// amount. A choice lacking its price stops after the choice before it. With rowCount 1, the second
// line's name is drawn but it gets no row.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderLayoutFailure,
    testing::Values(
        FailureCase{"NoUnitPrice", "라면◈1◈2", false, kOrderRowCount, {"1) 라면"}, 0},
        FailureCase{"NoAmount", "라면◈1◈2◈4500", false, kOrderRowCount, {"1) 라면"}, 1},
        FailureCase{"TotalOverflow", "a◈1◈1◈2000000000◈2000000000◈◈◈b◈1◈1◈200000000◈200000000",
                    false, kOrderRowCount, {"1) a", "2,000,000,000원", "2) b"}, 2},
        FailureCase{"ChoiceWithoutPrice", "라면◈1◈1◈500◈500◈◈토핑◈치즈◈500◈계란", false, kOrderRowCount,
                    {"1) 라면", "500원", "토핑", "치즈 ( + 500원 )"}, 1},
        FailureCase{"LineWithoutRow", "a◈1◈1◈1◈1◈◈◈b◈1◈1◈1◈1", false, 1, {"1) a", "1원", "2) b"}, 1}),
    [](const testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

TEST(OrderLayout, ChoiceWithoutPriceIsHarmlessWhilePricesAreHidden) {
  // Hidden prices leave choices undrawn, so the missing choice price does not stop the layout and
  // the total stands.
  const OrderDrawing d = Lay("라면◈1◈1◈500◈500◈◈토핑◈치즈◈500◈계란", true);
  EXPECT_TRUE(d.complete);
  EXPECT_EQ(d.total, "500");
}

TEST(OrderLayout, GroupedNumbers) {
  // Includes both 32-bit limits; negatives keep the minus sign ahead of the first group.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0"}, {500, "500"}, {9000, "9,000"}, {12500, "12,500"}, {1000000, "1,000,000"},
      {-9000, "-9,000"}, {-2147483648LL, "-2,147,483,648"}, {2147483647, "2,147,483,647"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(GroupedNumber(value), text) << value;
}

}  // namespace
}  // namespace kiosk
