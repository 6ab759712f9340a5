/*
 * Checks ToAnsi and FromAnsi, which convert between QString and code page 949 bytes. It covers a
 * table of texts against their expected bytes, round trips with NUL characters and with bytes that
 * cannot be decoded, and a text long enough to need more than one pass through the conversion
 * buffer.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

using test::Hex;

struct EncodeCase {
  const char16_t* text;
  const char* hex;
};

class EncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, BytesOfCodePage949) {
  const QString text = QString::fromUtf16(GetParam().text);
  // Both sides go through toHex(' '), so a failure prints the bytes as spaced hex rather than raw
  // bytes.
  EXPECT_EQ(ToAnsi(text).toHex(' '), Hex(GetParam().hex).toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(Table, EncodeTest,
                         testing::Values(EncodeCase{u"◈◇▷", "A2C2 A1DE A2B9"},    // separators and marks
                                         EncodeCase{u"＆→원", "A3A6 A1E6 BFF8"},   //
                                         EncodeCase{u"×·", "A1BF A1A4"},          // Latin-1 range, two bytes
                                         EncodeCase{u"aé₩b", "61 3F 3F 62"},      // not representable
                                         EncodeCase{u"x😀y", "78 3F 79"},          // a surrogate pair is one "?"
                                         EncodeCase{u"", ""}));

TEST(CodePage, NulBytesPassBothWays) {
  const QString text = QStringLiteral("가") + QChar(0) + QStringLiteral("b");
  const QByteArray bytes = ToAnsi(text);
  EXPECT_EQ(bytes, Hex("B0A1 00 62"));
  EXPECT_EQ(FromAnsi(bytes), text);
}

TEST(CodePage, BadBytesDecodeToReplacementAndTheRestSurvives) {
  const QString s = FromAnsi(Hex("41 FF 42 B0"));
  EXPECT_EQ(s, QStringLiteral("A\uFFFDB\uFFFD"));
}

TEST(CodePage, LongTextCrossesTheConversionBuffer) {
  const QString text = QString(3000, QChar(u'한')) + QStringLiteral("end");
  const QByteArray bytes = ToAnsi(text);
  // 3000 Hangul syllables at two bytes each make 6000 bytes, and "end" adds three more.
  EXPECT_EQ(bytes.size(), 6003);
  EXPECT_EQ(FromAnsi(bytes), text);
}

}  // namespace
}  // namespace kiosk
