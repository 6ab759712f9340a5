/*
 * Checks the tolerant conversions ToLong, ToBool and IsNumericOrEmpty over tables of text,
 * SplitPhoneNumber's split and result code, the 32-bit tick counter and WaitMs against the
 * fixture's clock_, and vbEval's arithmetic with the error lines it logs. Every table row puts its
 * input into the failure message, so a failing row names itself. The Timing and Eval fixtures come
 * from test::KioskTest; Eval's log expectations count only the lines written during each test.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "common/log.h"
#include "common/misc.h"
#include "common/state.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

// One row of the ToLong table: the text read and the int32 it must give.
struct LongCase {
  const char16_t* text;
  int32_t expected;
};

class ToLongText : public testing::TestWithParam<LongCase> {};

TEST_P(ToLongText, ReadsTolerantly) {
  EXPECT_EQ(ToLong(QString::fromUtf16(GetParam().text)), GetParam().expected) << QString::fromUtf16(GetParam().text).toStdString();
}

// As the rows state it: commas and outer blanks are skipped, and reading stops at the first
// character that cannot go on with the number ("12분" gives 12, "1e5" gives 1, "12-3" gives 12).
// Fractions round half to even ("2.5" gives 2, "3.5" gives 4, "-2.5" gives -2, but "2.5000001"
// gives 3). Anything beyond int32 gives 0; 2147483647.6 rounds to 2147483648 and is refused.
// "true" in either case gives -1, but " true" with a leading blank gives 0.
INSTANTIATE_TEST_SUITE_P(Table, ToLongText,
                         testing::Values(LongCase{u"1,234", 1234}, LongCase{u"  42  ", 42}, LongCase{u"12분", 12},
                                         LongCase{u"1e5", 1}, LongCase{u"3.7", 4}, LongCase{u"abc", 0},
                                         LongCase{u"2147483648", 0}, LongCase{u"TRUE", -1}, LongCase{u"true", -1},
                                         LongCase{u"false", 0}, LongCase{u"FALSE", 0}, LongCase{u" true", 0},
                                         LongCase{u"-2.5", -2}, LongCase{u"1.5", 2}, LongCase{u".5", 0},
                                         LongCase{u"2.5", 2}, LongCase{u"3.5", 4}, LongCase{u"2.5000001", 3},
                                         LongCase{u"-2147483648", -2147483647 - 1},
                                         LongCase{u"2147483647.6", 0}, LongCase{u"12-3", 12}, LongCase{u"1.2.3", 1},
                                         LongCase{u"+-5", 0}, LongCase{u"", 0}, LongCase{u"-", 0},
                                         LongCase{u"000000000000007", 7}, LongCase{u"99999999999999999999", 0}));

// Values that are not text follow the same rules: a bool gives -1 or 0, a double rounds half to
// even, and an empty QVariant gives 0.
TEST(ToLong, NonTextValues) {
  EXPECT_EQ(ToLong(true), -1);
  EXPECT_EQ(ToLong(false), 0);
  EXPECT_EQ(ToLong(-2.5), -2);
  EXPECT_EQ(ToLong(0.5), 0);
  EXPECT_EQ(ToLong(2147483647.6), 0);
  EXPECT_EQ(ToLong(QVariant(true)), -1);
  EXPECT_EQ(ToLong(QVariant(QStringLiteral("7"))), 7);
  EXPECT_EQ(ToLong(QVariant()), 0);
}

TEST(ToBool, Table) {
  // Any nonzero number counts as true ("2", "-1"), as do "Y", "True", "yes" and "t"; empty text
  // and a leading blank (" yes") are false.
  const std::pair<const char16_t*, bool> rows[] = {
      {u"Y", true}, {u"True", true}, {u"2", true}, {u"yes", true}, {u"t", true}, {u"-1", true},
      {u"no", false}, {u"", false}, {u"False", false}, {u"0", false}, {u" yes", false}};
  for (auto [text, expected] : rows) EXPECT_EQ(ToBool(QString::fromUtf16(text)), expected) << QString::fromUtf16(text).toStdString();
  EXPECT_TRUE(ToBool(true));
  EXPECT_FALSE(ToBool(QVariant(false)));
}

TEST(IsNumericOrEmpty, Table) {
  // Accepted: empty text, outer blanks, a sign, commas, a bare leading point and an exponent; a
  // sign or a point alone, an exponent without digits and any letter are refused.
  for (const char* yes : {"", "12", " -1.5 ", "1,234", "1e5", "+.5"}) EXPECT_TRUE(IsNumericOrEmpty(QString::fromUtf8(yes))) << yes;
  for (const char* no : {"abc", "12a", "-", ".", "1e", "01012345a78"}) EXPECT_FALSE(IsNumericOrEmpty(QString::fromUtf8(no))) << no;
}

// One SplitPhoneNumber row: the input, its result code and the three parts expected.
struct PhoneCase {
  const char* input;
  int result;
  const char* prefix;
  const char* middle;
  const char* last;
};

class SplitPhone : public testing::TestWithParam<PhoneCase> {};

TEST_P(SplitPhone, SplitsAndClassifies) {
  // Each part starts as "x", so a row that expects empty parts proves that a failed split clears
  // them instead of leaving them as they were.
  QString p = QStringLiteral("x"), m = QStringLiteral("x"), l = QStringLiteral("x");
  const PhoneCase& c = GetParam();
  EXPECT_EQ(SplitPhoneNumber(QString::fromUtf8(c.input), p, m, l), c.result) << c.input;
  EXPECT_EQ(p, QString::fromUtf8(c.prefix));
  EXPECT_EQ(m, QString::fromUtf8(c.middle));
  EXPECT_EQ(l, QString::fromUtf8(c.last));
}

// Result 2 only where the whole prefix is 010; 1 for other prefixes, including four-digit ones
// from 12-digit input (0101, 0505), and for a bare seven-digit number with no prefix; 0 with every
// part empty for six, nine or thirteen digits or any letter. Ten digits after 010 split 3-3-4, and
// outer blanks are ignored.
INSTANTIATE_TEST_SUITE_P(Table, SplitPhone,
                         testing::Values(PhoneCase{"010-1234-5678", 2, "010", "1234", "5678"},
                                         PhoneCase{"0101234567", 2, "010", "123", "4567"},
                                         PhoneCase{"02)123-4567", 1, "02", "123", "4567"},
                                         PhoneCase{"031-123-4567", 1, "031", "123", "4567"},
                                         PhoneCase{"050512345678", 1, "0505", "1234", "5678"},
                                         PhoneCase{"010112345678", 1, "0101", "1234", "5678"},
                                         PhoneCase{"1234567", 1, "", "123", "4567"},
                                         PhoneCase{"123456", 0, "", "", ""},
                                         PhoneCase{"0311234567890", 0, "", "", ""},
                                         PhoneCase{"01012345a78", 0, "", "", ""},
                                         PhoneCase{"  010-1234-5678  ", 2, "010", "1234", "5678"},
                                         PhoneCase{"031123456", 0, "", "", ""}));

class Timing : public test::KioskTest {};

TEST_F(Timing, TickCountWrapsAndDifferencesStayExact) {
  clock_.ticks = 0x17FFFFFFFull;  // low 32 bits: 0x7FFFFFFF
  const int32_t before = TickCount();
  EXPECT_EQ(before, 2147483647);
  clock_.ticks += 5;
  const int32_t after = TickCount();
  // 0x17FFFFFFF + 5 has low 32 bits 0x80000004, which as an int32 is -2147483648 + 4; TickDiff
  // must still give 5 across that change of sign.
  EXPECT_EQ(after, -2147483644);
  EXPECT_EQ(TickDiff(after, before), 5u);
}

TEST_F(Timing, WaitMsEndsAcrossTheWrapAndZeroReturnsAtOnce) {
  clock_.ticks = 0xFFFFFFF0ull;  // 16 ms before the 32-bit counter wraps
  clock_.autoAdvance = 7;
  WaitMs(50);
  EXPECT_GE(clock_.ticks, 0xFFFFFFF0ull + 50);
  // The wait must last at least 50 ms although the low 32 bits wrap after 16, and it may overshoot
  // by less than four steps of autoAdvance.
  EXPECT_LT(clock_.ticks, 0xFFFFFFF0ull + 50 + 4 * 7);
  const uint64_t t = clock_.ticks;
  // A zero or a negative wait must return without moving the clock at all.
  WaitMs(0);
  WaitMs(-3);
  EXPECT_EQ(clock_.ticks, t);
}

class Eval : public test::KioskTest {};

TEST_F(Eval, ArithmeticOnly) {
  const std::pair<const char*, double> rows[] = {
      {"(1+2)*3", 9}, {"10/4", 2.5}, {"-3+5", 2}, {"1*60 + 30", 90}, {" 2 - -2 ", 4}, {"8/2/2", 2}, {"2-3-4", -5},
      {"+(.5)", 0.5}};
  // The rows cover precedence, left-to-right association ("8/2/2" is 2, "2-3-4" is -5), unary
  // signs, blanks and a bare leading point.
  for (auto [text, expected] : rows) EXPECT_DOUBLE_EQ(vbEval(QString::fromUtf8(text)), expected) << text;
  // A valid expression logs nothing.
  EXPECT_TRUE(LogText().isEmpty());
}

TEST_F(Eval, AnythingElseIsZeroWithOneErrorLine) {
  for (const char* bad : {"1/0", "abc", "", "2^3", "Shell(1)", "(1", "1 2"}) {
    EXPECT_EQ(vbEval(QString::fromUtf8(bad)), 0) << bad;
  }
  // Seven inputs, two lines each, give 14 lines; the division by zero is the first failure and
  // "abc" the second, so each pair keeps the order of the inputs.
  const QStringList lines = LogLines();
  ASSERT_EQ(lines.size(), 14);  // each failure: the error line and its description line
  EXPECT_EQ(lines[0], QStringLiteral("e)lib_misc->vbEval[Erl:=1, Eno:=11]"));
  EXPECT_EQ(lines[1], QStringLiteral("   Division by zero"));
  EXPECT_EQ(lines[2], QStringLiteral("e)lib_misc->vbEval[Erl:=1, Eno:=13]"));
}

// A value beyond a double is an overflow: 0 and the error line, never an
// infinity or a NaN; values up to the largest double still count.
TEST_F(Eval, BeyondADoubleIsAnOverflow) {
  // e308 is "1" and 308 zeros, exactly 1e308; one more zero, a factor of 10 or a division by 0.1
  // passes the largest double, about 1.8e308.
  const QString e308 = QStringLiteral("1") + QString(308, u'0');
  const std::pair<const char*, QString> overflows[] = {
      {"a literal", e308 + QStringLiteral("0")},
      {"a product", e308 + QStringLiteral("*10")},
      {"a sum", e308 + QStringLiteral(" + ") + e308},
      {"a difference", QStringLiteral("-") + e308 + QStringLiteral(" - ") + e308},
      {"a quotient", e308 + QStringLiteral("/0.1")},
      {"infinity less infinity", e308 + QStringLiteral("*10 - ") + e308 + QStringLiteral("*10")},
      {"zero times infinity", QStringLiteral("0*(") + e308 + QStringLiteral("*10)")},
      {"one over infinity", QStringLiteral("1/(") + e308 + QStringLiteral("*10)")},
  };
  for (const auto& [name, text] : overflows) {
    // Removing the daily log before each case leaves LogLines with only that case's two lines.
    QFile::remove(PathOf(DailyLogName(clock_.now.date(), QString())));
    EXPECT_EQ(vbEval(text), 0) << name;
    EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("e)lib_misc->vbEval[Erl:=1, Eno:=6]"), QStringLiteral("   Overflow")}))
        << name;
  }
  QFile::remove(PathOf(DailyLogName(clock_.now.date(), QString())));
  // 1.7e308 is still below the largest double, and 1e-308, below the smallest normal double, is
  // still returned and not refused.
  EXPECT_EQ(vbEval(e308), 1e308);
  EXPECT_EQ(vbEval(e308 + QStringLiteral("*1.7")), 1.7e308);
  EXPECT_EQ(vbEval(QStringLiteral("1/") + e308), 1e-308);
  EXPECT_TRUE(LogText().isEmpty());
}

TEST_F(Eval, DeepNestingFailsInsteadOfOverflowingTheStack) {
  // 100000 opening brackets or 100000 unary minus signs must give 0 rather than crash the process.
  EXPECT_EQ(vbEval(QString(100000, u'(') + QStringLiteral("1")), 0);
  EXPECT_EQ(vbEval(QString(100000, u'-') + QStringLiteral("1")), 0);
}

}  // namespace
}  // namespace kiosk
