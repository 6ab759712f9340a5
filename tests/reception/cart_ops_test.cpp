/*
 * Checks the cart edits and the list scrolling rules. RewriteCartLine and RemoveCartLine work on
 * the whole cart text by line index and return std::nullopt when they cannot apply.
 * SteppedQuantity keeps the quantity between 1 and 99. ScrolledTop pages a list offset and clamps
 * it at both ends. ReleaseDirection picks the paging direction from where a touch is released.
 */
#include <gtest/gtest.h>

#include <QString>

#include "reception/cart_ops.h"

namespace kiosk {
namespace {

const QString kSep = QStringLiteral("◈");
// Three lines, the middle one without options, so removal and rewrite can be seen at the first,
// middle and last index.
const QString kThree = QStringLiteral(
    "라면◈1◈2◈4500◈9000◈◈토핑◈치즈◈500◈계란◈1000◈◈◈"
    "김밥◈1◈1◈3000◈3000◈◈◈"
    "우동◈1◈3◈5000◈15000◈◈맵기◈매운맛◈0");

// Only the quantity, unit price and amount of the chosen line change: 3 × 4500 = 13500. Option
// parts and other lines keep their text.
TEST(CartEdit, QuantityRewritesOnlyTheItemPartOfItsLine) {
  EXPECT_EQ(RewriteCartLine(kThree, 0, "3", "4500", kSep),
            QStringLiteral("라면◈1◈3◈4500◈13500◈◈토핑◈치즈◈500◈계란◈1000◈◈◈"
                           "김밥◈1◈1◈3000◈3000◈◈◈"
                           "우동◈1◈3◈5000◈15000◈◈맵기◈매운맛◈0"));
  EXPECT_EQ(RewriteCartLine(kThree, 2, "2", "5000", kSep),
            QStringLiteral("라면◈1◈2◈4500◈9000◈◈토핑◈치즈◈500◈계란◈1000◈◈◈"
                           "김밥◈1◈1◈3000◈3000◈◈◈"
                           "우동◈1◈2◈5000◈10000◈◈맵기◈매운맛◈0"));
}

// Fields past the fifth, here x and y, are dropped; 2 × 5000 = 10000 comes from the row's price.
TEST(CartEdit, AmountComesFromTheRowAndExtraFieldsAreDropped) {
  // The row's unit price wins over the line's; a two-field item part gets all five.
  EXPECT_EQ(RewriteCartLine("라면◈1◈2◈4500◈9000◈x◈y", 0, "2", "5000", kSep), "라면◈1◈2◈5000◈10000");
  // The two-field item part is rebuilt to all five fields (4 × 250 = 1000), and its option part is
  // kept.
  EXPECT_EQ(RewriteCartLine("라면◈1◈◈토핑◈치즈◈0", 0, "4", "250", kSep), "라면◈1◈4◈250◈1000◈◈토핑◈치즈◈0");
}

// The three-line cart has no index 3 or -1. An empty cart and an item part with only a name also
// fail.
TEST(CartEdit, RewriteFailuresLeaveTheCartAlone) {
  EXPECT_EQ(RewriteCartLine(kThree, 3, "1", "1", kSep), std::nullopt);
  EXPECT_EQ(RewriteCartLine(kThree, -1, "1", "1", kSep), std::nullopt);
  EXPECT_EQ(RewriteCartLine("", 0, "1", "1", kSep), std::nullopt);
  EXPECT_EQ(RewriteCartLine("라면◈◈토핑◈치즈◈0", 0, "1", "1", kSep), std::nullopt);
  // 99 × 30,000,000 and 2 × -2,000,000,000 fall outside 32 bits and fail. 99 × 21,691,754 =
  // 2,147,483,646 is one under the limit and is accepted.
  EXPECT_EQ(RewriteCartLine("a◈1◈1◈30000000◈30000000", 0, "99", "30000000", kSep), std::nullopt);
  EXPECT_EQ(RewriteCartLine("a◈1◈1◈1◈1", 0, "2", "-2000000000", kSep), std::nullopt);
  EXPECT_EQ(RewriteCartLine("a◈1◈1◈1◈1", 0, "99", "21691754", kSep), "a◈1◈99◈21691754◈2147483646");
}

// Removing joins the neighbouring lines with one line separator and leaves no trailing one.
// Removing the only line gives empty text, not a failure.
TEST(CartEdit, DeleteKeepsTheOtherLinesInOrder) {
  EXPECT_EQ(RemoveCartLine(kThree, 1, kSep),
            QStringLiteral("라면◈1◈2◈4500◈9000◈◈토핑◈치즈◈500◈계란◈1000◈◈◈"
                           "우동◈1◈3◈5000◈15000◈◈맵기◈매운맛◈0"));
  EXPECT_EQ(RemoveCartLine(kThree, 0, kSep),
            QStringLiteral("김밥◈1◈1◈3000◈3000◈◈◈우동◈1◈3◈5000◈15000◈◈맵기◈매운맛◈0"));
  EXPECT_EQ(RemoveCartLine(kThree, 2, kSep),
            QStringLiteral("라면◈1◈2◈4500◈9000◈◈토핑◈치즈◈500◈계란◈1000◈◈◈김밥◈1◈1◈3000◈3000"));
  EXPECT_EQ(RemoveCartLine("김밥◈1◈1◈3000◈3000", 0, kSep), "");
  EXPECT_EQ(RemoveCartLine(kThree, 3, kSep), std::nullopt);
  EXPECT_EQ(RemoveCartLine("", 0, kSep), std::nullopt);
}

// Stepping below 1 or above 99 fails, as does stepping down from 0. An empty caption steps up to
// 1.
TEST(CartEdit, QuantityStaysBetweenOneAndNinetyNine) {
  struct Row {
    const char* caption;
    int step;
    std::optional<int32_t> result;
  };
  const Row rows[] = {
      {"1", -1, std::nullopt}, {"2", -1, 1}, {"99", -1, 98}, {"0", -1, std::nullopt},
      {"98", +1, 99},          {"99", +1, std::nullopt},     {"1", +1, 2}, {"", +1, 1},
  };
  for (const Row& r : rows) EXPECT_EQ(SteppedQuantity(r.caption, r.step), r.result) << r.caption << " " << r.step;
}

// Offsets are negative distances from the list's top, and a page here is 500. Paging toward the
// last line stops where the bottom meets the viewport: 2000 - 618 gives -1382, and 790 - 618 gives
// -172. A list no longer than the viewport stays at 0, and a direction other than 0 or 1 leaves
// the offset unchanged.
TEST(Scroll, PagesClampToTheEnds) {
  struct Row {
    int top, direction, list, viewport, result;
    const char* what;
  };
  const Row rows[] = {
      {0, 1, 400, 618, 0, "short list, toward the last"},
      {-120, 0, 400, 618, 0, "short list, toward the first"},
      {-500, 0, 2000, 618, 0, "one page back reaches the top"},
      {-300, 0, 2000, 618, 0, "less than a page back reaches the top"},
      {-1000, 0, 2000, 618, -500, "a page back"},
      {0, 1, 2000, 618, -500, "a page on"},
      {-1000, 1, 2000, 618, -1382, "bottom edge on the viewport's bottom"},
      {0, 1, 790, 618, -172, "less than a page below"},
      {0, 1, 618, 618, 0, "exactly the viewport"},
      {-500, 2, 2000, 618, -500, "unknown direction"},
      {-500, -1, 2000, 618, -500, "unknown direction"},
  };
  for (const Row& r : rows) EXPECT_EQ(ScrolledTop(r.top, r.direction, r.list, r.viewport), r.result) << r.what;
}

// The release point is measured in list coordinates, so the top offset is added before comparing
// with half the viewport. At -500, a release at 808 is 308, below 309, so it pages toward the
// first line, while 809 pages toward the last.
TEST(Scroll, ReleaseInTheUpperHalfGoesTowardTheFirstLine) {
  EXPECT_EQ(ReleaseDirection(0, 308.9, 618), kScrollTowardFirst);
  EXPECT_EQ(ReleaseDirection(0, 309, 618), kScrollTowardLast);  // the middle counts as "down"
  EXPECT_EQ(ReleaseDirection(-500, 808, 618), kScrollTowardFirst);
  EXPECT_EQ(ReleaseDirection(-500, 809, 618), kScrollTowardLast);
  EXPECT_EQ(ReleaseDirection(0, 211.5, 423), kScrollTowardLast);
}

}  // namespace
}  // namespace kiosk
