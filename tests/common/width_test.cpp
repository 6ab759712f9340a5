/*
 * Tests the display-width helpers, where a Korean syllable takes two columns and an ASCII letter
 * one. Parameterised tables drive the padding and splitting cases, and each padding case also
 * checks that the result measures exactly the asked width.
 */
#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/width.h"
#include "platform/codepage.h"

namespace kiosk {
namespace {

QString S(const char16_t* t) { return QString::fromUtf16(t); }

struct PadCase {
  enum Kind { Right, Left, Center } kind;
  const char16_t* text;
  int width;
  const char16_t* expected;
};

class Pad : public testing::TestWithParam<PadCase> {};

TEST_P(Pad, ExactlyTheWidth) {
  const PadCase& c = GetParam();
  const QString got = c.kind == PadCase::Right  ? PadRightToWidth(S(c.text), c.width)
                      : c.kind == PadCase::Left ? PadLeftToWidth(S(c.text), c.width)
                                                : CenterToWidth(S(c.text), c.width);
  EXPECT_EQ(got, S(c.expected));
  // This also holds when the text is cut: "가나다라마" at width 7 keeps "가나다" (6 columns) and adds one
  // space on the left.
  EXPECT_EQ(DisplayWidth(got), c.width);
}

// The centring cases fix which side takes the odd column: "a" in 4 puts two spaces on the left,
// while "ab" in 7 puts three on the right.
INSTANTIATE_TEST_SUITE_P(
    Table, Pad,
    testing::Values(PadCase{PadCase::Right, u"", 5, u"     "}, PadCase{PadCase::Right, u"abc", 0, u""},
                    PadCase{PadCase::Right, u"가나다", 5, u"가나 "}, PadCase{PadCase::Left, u"ab", 5, u"   ab"},
                    PadCase{PadCase::Center, u"", 5, u"     "}, PadCase{PadCase::Center, u"가", 5, u"  가 "},
                    PadCase{PadCase::Center, u"ab", 7, u"  ab   "}, PadCase{PadCase::Center, u"a", 2, u"a "},
                    PadCase{PadCase::Center, u"a", 4, u"  a "}, PadCase{PadCase::Center, u"a", 8, u"    a   "},
                    PadCase{PadCase::Right, u"아메리카노 라지", 10, u"아메리카노"},
                    PadCase{PadCase::Left, u"가나다라마", 7, u" 가나다"},
                    PadCase{PadCase::Center, u"abcdefghij", 4, u"abcd"}));

TEST(CutToWidth, Bytes) {
  EXPECT_EQ(CutToWidth(S(u"가나다"), 0), QByteArray());
  // A double-width character that would cross the limit is left out whole: "a가" needs 3 columns,
  // so width 2 keeps only "a".
  EXPECT_EQ(CutToWidth(S(u"a가b"), 2), QByteArray("a"));
  // The result is bytes, so it is compared with what ToAnsi gives rather than with a QString.
  EXPECT_EQ(CutToWidth(S(u"a가b"), 3), ToAnsi(S(u"a가")));
  EXPECT_THROW(CutToWidth(S(u"a"), -1), KioskError);
}

struct SplitCase {
  const char16_t* text;
  int width;
  std::vector<const char16_t*> parts;
};

class Split : public testing::TestWithParam<SplitCase> {};

TEST_P(Split, Segments) {
  const SplitCase& c = GetParam();
  const auto got = SplitByWidth(S(c.text), c.width);
  ASSERT_TRUE(got.has_value());
  QStringList expected;
  for (auto p : c.parts) expected << S(p);
  EXPECT_EQ(*got, expected);
  // Joining the segments must give back the text, so a split never drops or doubles a character.
  EXPECT_EQ(got->join(QString()), S(c.text));
}

// With width 0, or a width narrower than a syllable, each segment takes one character, so the
// split still ends.
INSTANTIATE_TEST_SUITE_P(Table, Split,
                         testing::Values(SplitCase{u"가나다라", 5, {u"가나", u"다라"}},
                                         SplitCase{u"abcdef", 3, {u"abc", u"def"}},
                                         SplitCase{u"가나다", 6, {u"가나다"}},  // short-text rule
                                         SplitCase{u"", 4, {}},
                                         SplitCase{u"a가나b", 4, {u"a가", u"나b"}},
                                         // widths that cannot be met still end
                                         SplitCase{u"ab", 0, {u"a", u"b"}},
                                         SplitCase{u"가a", 1, {u"가", u"a"}}));

TEST(SplitByWidth, NegativeWidthIsNull) { EXPECT_FALSE(SplitByWidth(S(u"abc"), -1).has_value()); }

TEST(WrapToWidth, Table) {
  // Lines break with CRLF at the first width, and the last line is padded to the second width;
  // text that fills its lines exactly, like "abcdef", still gets an empty padded last line.
  EXPECT_EQ(WrapToWidth(S(u"가나다"), 5, 5), S(u"가나\r\n다   "));
  EXPECT_EQ(WrapToWidth(S(u"ab"), 5, 5), S(u"ab   "));
  EXPECT_EQ(WrapToWidth(S(u""), 5, 5), S(u""));
  EXPECT_EQ(WrapToWidth(S(u"abcdef"), 6, 4), S(u"abcdef\r\n    "));
  EXPECT_EQ(WrapToWidth(S(u"치즈돈까스정식세트"), 16, 16), S(u"치즈돈까스정식세\r\n트              "));
  EXPECT_EQ(WrapToWidth(S(u"abcdefghij"), 4, 4), S(u"abcd\r\nefgh\r\nij  "));
}

}  // namespace
}  // namespace kiosk
