/*
 * Tests the pure item helpers of the menu against literal inputs and expected outputs. It covers
 * the countdown on a wrapping 32-bit tick clock and its seconds text, quantity stepping and
 * held-button repeat, joining cart lines, and parsing, packing and titling option groups. It also
 * covers building an item line with its minimum checks and 32-bit limits, and turning a menu code
 * into a picture file name. Records are built by joining fields with S, the only state the tests
 * share.
 */
#include <gtest/gtest.h>

#include <limits>

#include "common/errors.h"
#include "menu/item_logic.h"

namespace kiosk {
namespace {

// The field separator of every record and cart line here; Rec joins fields with it, so Rec({"a",
// "b"}) gives "a◈b".
const QString S = QStringLiteral("◈");

QString Rec(const QStringList& fields) { return fields.join(S); }

// The text is the whole seconds left, rounded down, plus one: 30000 ms reads "31초", 29999 reads
// "30초", 1000 reads "2초", and both 999 and 0 read "1초".
TEST(ItemCountdown, CountsDownFromThirtyAndSurvivesTheTickWrap) {
  struct Case {
    int32_t deadline, now, remaining;
    const char* text;
  };
  // Each case gives the deadline, the tick count now, the expected remainder in milliseconds and
  // the expected text.
  const int32_t max = std::numeric_limits<int32_t>::max();
  for (const Case& c : std::vector<Case>{
           {31000, 1000, 30000, "31초"},
           {31000, 1001, 29999, "30초"},
           {31000, 30000, 1000, "2초"},
           {31000, 30001, 999, "1초"},
           {31000, 31000, 0, "1초"},
           // A deadline beyond the largest tick count wraps to a negative one.
           {int32_t(uint32_t(max) + 30000u), max - 10, 30010, "31초"},
           {int32_t(uint32_t(max) + 30000u), int32_t(uint32_t(max) + 29000u), 1000, "2초"},
       }) {
    // Remaining must subtract in wrapping 32-bit arithmetic. In the wrap case the deadline
    // uint32(max)+30000 is stored as a negative int32 and now is max-10, and 30000 + 10 = 30010
    // comes out only if the difference wraps like the tick counter does.
    EXPECT_EQ(Remaining(c.deadline, c.now), c.remaining) << c.deadline << " " << c.now;
    EXPECT_EQ(CountdownText(Remaining(c.deadline, c.now)), QString::fromUtf8(c.text));
  }
  // Past the deadline, also across the wrap.
  EXPECT_LT(Remaining(31000, 31001), 0);
  // One tick past a wrapped deadline gives a negative remainder, just as 31001 against 31000 does.
  EXPECT_LT(Remaining(int32_t(uint32_t(max) + 30000u), int32_t(uint32_t(max) + 30001u)), 0);
}

// The third argument 1 steps up and 0 steps down. The result stays between the second argument and
// 99, so 99 up stays 99, 1 down stays 1, and 0 up lands on the minimum 1.
TEST(ItemQuantity, StaysBetweenTheMinimumAnd99) {
  EXPECT_EQ(ItemQuantityStep(1, 1, 0), 1);
  EXPECT_EQ(ItemQuantityStep(1, 1, 1), 2);
  EXPECT_EQ(ItemQuantityStep(99, 1, 1), 99);
  EXPECT_EQ(ItemQuantityStep(98, 1, 1), 99);
  EXPECT_EQ(ItemQuantityStep(2, 1, 0), 1);
  EXPECT_EQ(ItemQuantityStep(0, 1, 1), 1);  // an empty quantity text reads 0
}

// Of 20 ticks after Press(1), the first five step nothing and the remaining 15 each step once,
// while m_PressedIndex keeps the pressed index. After Press(0) the next tick steps nothing.
TEST(ItemQuantity, HeldButtonRepeatsFromTheSixthTick) {
  AutoRepeat r;
  r.Press(1);
  std::vector<bool> steps;
  for (int i = 0; i < 20; ++i) steps.push_back(r.Tick());
  EXPECT_EQ(std::count(steps.begin(), steps.begin() + 5, true), 0);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), true), 15);
  EXPECT_EQ(r.m_PressedIndex, 1);
  r.Press(0);
  EXPECT_FALSE(r.Tick());
  EXPECT_EQ(r.m_PressedIndex, 0);
}

// Three separators go between lines only when the cart already holds text; an empty cart becomes
// the line alone.
TEST(ItemCart, AppendsAfterThreeSeparatorsOnlyWhenNotEmpty) {
  EXPECT_EQ(AppendCartLine(QString(), QStringLiteral("a")), QStringLiteral("a"));
  EXPECT_EQ(AppendCartLine(QStringLiteral("x"), QStringLiteral("a")), QStringLiteral("x◈◈◈a"));
}

TEST(OptionGroups, ParseTitleMinimumKindAndChoices) {
  struct Case {
    QString record;
    bool exists;
    bool oneOf;
    int choices;
  };
  for (const Case& c : std::vector<Case>{
           {QString(), false, false, 0},
           {Rec({"n", "맛", "1", "매운맛"}), false, false, 0},  // fewer than five fields
           {Rec({"n", "맛", "1", "매운맛", "0"}), true, true, 1},
           {Rec({"n", "맛", "01", "a", "1", "b", "2"}), true, false, 2},
           {Rec({"n", "맛", "", "a", "1"}), true, false, 1},
           {Rec({"n", "맛", "x", "a", "1"}), true, false, 1},
           {Rec({"n", "맛", "2", "a", "1", "b", "2", "c"}), true, false, 3},
       }) {
    // Field two is the title and field three the minimum text. Among these cases oneOf holds only
    // for the exact text "1", while "01", "", "x" and "2" do not set it. Choices are read in
    // name/price pairs from field four on, and a trailing name without a price still counts,
    // giving three choices for a,1,b,2,c.
    const auto g = ParseOptionGroup(c.record);
    ASSERT_EQ(g.has_value(), c.exists) << c.record.toStdString();
    if (!g) continue;
    EXPECT_EQ(g->title, QStringLiteral("맛"));
    EXPECT_EQ(g->oneOf, c.oneOf) << c.record.toStdString();
    EXPECT_EQ(int(g->choices.size()), c.choices);
  }
}

// The five add columns' non-empty values move to the front in column order and the rest stay
// empty: add2, add4 and add5 give B, D, E, "", "".
TEST(OptionGroups, PackMovesNonEmptyGroupsToTheFront) {
  MenuRow row;
  row[메뉴열::add2] = QStringLiteral("B");
  row[메뉴열::add4] = QStringLiteral("D");
  row[메뉴열::add5] = QStringLiteral("E");
  const auto packed = PackedGroups(row);
  EXPECT_EQ(packed, (std::array<QString, 5>{"B", "D", "E", "", ""}));
  EXPECT_EQ(NonEmptyCount(packed), 3);
}

// The index counts from zero, so 0 gives "1)" and 2 gives "3)". The minimum note shows for "2";
// "1", "01", "0", an empty text and non-numeric text give the bare title.
TEST(OptionGroups, TitleCarriesTheMinimumFromTwoOn) {
  OptionGroup g{QStringLiteral("토핑"), QStringLiteral("2"), false, {}};
  EXPECT_EQ(ColumnTitle(0, g), QStringLiteral("1) 토핑 (최소: 2개 선택)"));
  for (const char* m : {"1", "01", "0", "", "abc"}) {
    g.minText = QString::fromUtf8(m);
    EXPECT_EQ(ColumnTitle(2, g), QStringLiteral("3) 토핑")) << m;
  }
}

// Digits are grouped by thousands and prefixed with "+", and an empty price reads as 0. A negative
// price keeps its minus after the plus.
TEST(OptionGroups, PriceTags) {
  EXPECT_EQ(PriceTagText(QStringLiteral("1000")), QStringLiteral("(+1,000)"));
  EXPECT_EQ(PriceTagText(QStringLiteral("0")), QStringLiteral("(+0)"));
  EXPECT_EQ(PriceTagText(QStringLiteral("")), QStringLiteral("(+0)"));
  EXPECT_EQ(PriceTagText(QStringLiteral("1234567")), QStringLiteral("(+1,234,567)"));
  EXPECT_EQ(PriceTagText(QStringLiteral("-500")), QStringLiteral("(+-500)"));
}

// Builds a column from its title, minimum text, one-of flag and rows. Each row's third field marks
// it chosen, as the minimum test below uses it.
ColumnState Col(const char* title, const char* min, bool oneOf, std::vector<ColumnRow> rows) {
  return {QString::fromUtf8(title), QString::fromUtf8(min), oneOf, std::move(rows)};
}

TEST(ItemLines, UnitPriceIsBasePlusChosenRows) {
  // Base 500, one-of choice 100, two checked at 50 and 30.
  const ItemLine l = BuildItemLine(
      QStringLiteral("라면"), QStringLiteral("500"), QStringLiteral("1"),
      {Col("맛", "1", true, {{"순한맛", 0, false}, {"매운맛", 100, true}, {"아주", 200, true}}),
       Col("토핑", "2", false, {{"치즈", 50, true}, {"파", 1, false}, {"계란", 30, true}})});
  // A one-of column contributes only its first chosen row (매운맛, not 아주 as well), while a multi
  // column contributes every chosen row, so the unit price is 500+100+50+30 = 680. Each column
  // with a choice follows as an empty field, its title, then name/price pairs.
  EXPECT_EQ(l.line, QStringLiteral("라면◈1◈1◈680◈680◈◈맛◈매운맛◈100◈◈토핑◈치즈◈50◈계란◈30"));
  EXPECT_TRUE(l.minOK);
  EXPECT_EQ(l.amount, 680);
}

// minOK fails when fewer rows are chosen than the minimum read as a number: "2" needs two and "01"
// needs one. An empty, "0" or non-numeric minimum never fails.
TEST(ItemLines, CheckColumnsBelowTheirMinimumAndEmptyOnes) {
  struct Case {
    const char* min;
    int checked;
    bool minOK;
  };
  for (const Case& c : std::vector<Case>{{"2", 1, false}, {"2", 2, true}, {"01", 0, false}, {"01", 1, true},
                                          {"", 0, true}, {"0", 0, true}, {"x", 0, true}}) {
    std::vector<ColumnRow> rows{{"a", 10, c.checked >= 1}, {"b", 20, c.checked >= 2}, {"c", 0, false}};
    const ItemLine l = BuildItemLine(QStringLiteral("m"), QStringLiteral("1,000"), QStringLiteral("3"),
                                     {Col("g", c.min, false, rows)});
    EXPECT_EQ(l.minOK, c.minOK) << c.min << " " << c.checked;
    if (c.checked == 0) {
      // With nothing chosen the column adds nothing to the line, and the price "1,000" reads as
      // 1000, so three come to 3000.
      EXPECT_EQ(l.line, QStringLiteral("m◈1◈3◈1000◈3000")) << c.min;
    }
  }
}

// A line without columns is name, 1, quantity, unit price and amount.
TEST(ItemLines, PlainLineAndThirtyTwoBitLimits) {
  EXPECT_EQ(BuildItemLine(QStringLiteral("떡"), QStringLiteral("300"), QStringLiteral("3"), {}).line,
            QStringLiteral("떡◈1◈3◈300◈900"));
  // 99 x 21,691,754 = 2,147,483,646 still fits; one won more does not.
  EXPECT_EQ(BuildItemLine(QStringLiteral("a"), QStringLiteral("21691754"), QStringLiteral("99"), {}).amount,
            2147483646);
  // 99 × 21,691,755 = 2,147,483,745 exceeds the int32 maximum 2,147,483,647, so KioskError is
  // thrown rather than a wrapped amount. The next case overflows already in the unit price, as
  // 2,147,483,647 + 1 from the chosen option.
  EXPECT_THROW(BuildItemLine(QStringLiteral("a"), QStringLiteral("21691755"), QStringLiteral("99"), {}), KioskError);
  // A unit price beyond the range through the chosen options.
  EXPECT_THROW(BuildItemLine(QStringLiteral("a"), QStringLiteral("2147483647"), QStringLiteral("1"),
                             {Col("g", "1", true, {{"x", 1, true}})}),
               KioskError);
}

// The code gains ".png", and spaces and Hangul pass. An empty code, either slash, a colon, a
// leading dot, an embedded NUL or a line break gives an empty name.
TEST(MenuPictures, OnlyPlainCodesNameAFile) {
  EXPECT_EQ(MenuPictureName(QStringLiteral("M001")), QStringLiteral("M001.png"));
  EXPECT_EQ(MenuPictureName(QStringLiteral("메뉴 1")), QStringLiteral("메뉴 1.png"));
  for (const QString& bad : {QString(), QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                             QStringLiteral("c:x"), QStringLiteral(".hidden"), QString(QChar(0)) + QStringLiteral("a"),
                             QStringLiteral("a\nb")})
    EXPECT_EQ(MenuPictureName(bad), QString()) << bad.toStdString();
}

}  // namespace
}  // namespace kiosk
