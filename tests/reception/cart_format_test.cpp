/*
 * Checks the three levels of cart text. A triple separator splits lines, a double one splits the
 * parts of a line, and a single one splits fields. The split order matters, and CartLineText
 * builds a line from a CartItem, with fields written so they read back unchanged. JoinCartLines,
 * JoinCartFields and AppendCartLine are the writing side of CartLines, CartParts and CartFields.
 */
#include <gtest/gtest.h>

#include "common/errors.h"
#include "reception/cart_format.h"

namespace kiosk {
namespace {

// The first line has an item part and a 토핑 part with two choice and price pairs; the second line
// has only an item part.
const QString kTwoLines = QStringLiteral("라면◈1◈2◈4500◈9000◈◈토핑◈치즈◈500◈계란◈1000◈◈◈김밥◈1◈1◈3000◈3000");

TEST(CartFormat, SplitsLinesBeforePartsBeforeFields) {
  const QStringList lines = CartLines(kTwoLines);
  ASSERT_EQ(lines.size(), 2);
  // Splitting the whole cart at two separators first would leave "◈김밥" here.
  EXPECT_EQ(CartFields(CartParts(lines[1])[0]), (QStringList{"김밥", "1", "1", "3000", "3000"}));
  const QStringList parts = CartParts(lines[0]);
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(CartFields(parts[1]), (QStringList{"토핑", "치즈", "500", "계란", "1000"}));
  // Joining the split lines must give back the original text exactly.
  EXPECT_EQ(JoinCartLines(lines), kTwoLines);
}

// Empty text yields no pieces at all, while text with no line separator is one line made of one
// part.
TEST(CartFormat, EmptyTextHasNoPiecesAndOneLineNoLineSeparator) {
  EXPECT_TRUE(CartLines(QString()).isEmpty());
  EXPECT_TRUE(CartParts(QString()).isEmpty());
  EXPECT_TRUE(CartFields(QString()).isEmpty());
  const QStringList one = CartLines(QStringLiteral("김밥◈1◈1◈3000◈3000"));
  ASSERT_EQ(one.size(), 1);
  EXPECT_EQ(CartParts(one[0]).size(), 1);
}

// The item part holds the name, 1, the quantity, the unit price and the amount, here 2 × 4500 =
// 9000. Each option group then follows as a part of its title and choice and price pairs.
TEST(CartFormat, LineTextWritesUnitsAmountAndFreeOptionPrices) {
  CartItem ramen{QStringLiteral("라면"), 2, 4500, {{QStringLiteral("토핑"), {{QStringLiteral("치즈"), 500}, {QStringLiteral("계란"), 1000}}}}};
  CartItem gimbap{QStringLiteral("김밥"), 1, 3000, {}};
  EXPECT_EQ(JoinCartLines({CartLineText(ramen), CartLineText(gimbap)}), kTwoLines);

  // A negative unit price is multiplied as well (3 × -100 = -300), and a free choice still writes
  // its 0.
  CartItem free{QStringLiteral("물"), 3, -100, {{QStringLiteral("얼음"), {{QStringLiteral("많이"), 0}}}}};
  EXPECT_EQ(CartLineText(free), QStringLiteral("물◈1◈3◈-100◈-300◈◈얼음◈많이◈0"));
}

TEST(CartFormat, EveryFieldReadsBackAsWrittenAndNoneCanJoinTheSeparators) {
  // Fields that would otherwise leave two or three separators in a row.
  const QStringList fields{QString(), QStringLiteral(" "), QStringLiteral("  "), QStringLiteral("a b"),
                           QStringLiteral(" x "), QStringLiteral("0")};
  // Empty or blank fields must not touch their neighbours, or a field break would read as a part
  // or line break.
  const QString stored = JoinCartFields(fields);
  EXPECT_FALSE(stored.contains(QStringLiteral("◈◈")));
  EXPECT_EQ(CartFields(stored), fields);
  // A separator inside a field is stored as the catalogue stores it.
  EXPECT_EQ(CartFields(JoinCartFields({QStringLiteral("반◈반"), QStringLiteral("1")})),
            (QStringList{QStringLiteral("반◇반"), QStringLiteral("1")}));

  // A line with an empty item name, an empty group title and an empty choice.
  CartItem odd{QString(), 2, 500, {{QString(), {{QString(), 500}}}, {QStringLiteral("맛"), {{QString(), 0}}}}};
  // Empty name, title and choice come back as empty fields, and the amount is still computed: 2 ×
  // 500 = 1000.
  const QString line = CartLineText(odd);
  const QString cart = AppendCartLine(AppendCartLine(QStringLiteral("김밥◈1◈1◈3000◈3000"), line), line);
  const QStringList lines = CartLines(cart);
  ASSERT_EQ(lines.size(), 3);
  const QStringList parts = CartParts(lines[2]);
  ASSERT_EQ(parts.size(), 3);
  EXPECT_EQ(CartFields(parts[0]), (QStringList{"", "1", "2", "500", "1000"}));
  EXPECT_EQ(CartFields(parts[1]), (QStringList{"", "", "500"}));
  EXPECT_EQ(CartFields(parts[2]), (QStringList{"맛", "", "0"}));
  // An empty line adds nothing.
  EXPECT_EQ(AppendCartLine(cart, QString()), cart);
  // Two empty texts give empty text, not a lone separator.
  EXPECT_EQ(AppendCartLine(QString(), QString()), QString());
}

// 99 × 30,000,000 = 2,970,000,000, which is above 2,147,483,647, so CartLineText throws KioskError
// with eno::Overflow.
TEST(CartFormat, AmountBeyondThirtyTwoBitsIsAnOverflow) {
  CartItem big{QStringLiteral("세트"), 99, 30'000'000, {}};
  try {
    CartLineText(big);
    FAIL() << "no error";
  } catch (const KioskError& e) {
    EXPECT_EQ(e.number(), eno::Overflow);
  }
}

}  // namespace
}  // namespace kiosk
