/*
 * Tests for the string helpers that build request bodies and pick apart store replies. FormBody
 * and MaskedBody produce the ID/PassWord form and its logged form. TagReply, ListRecords and
 * CountDelimiters read the reply markers, HasVerdict finds a verdict, CollapseBreaks shrinks runs
 * of breaks, and QibEncodeAA/QibDecodeAA swap the service's tokens. Each helper is tested as a
 * pure function of its strings, mostly through tables of rows.
 */
#include <gtest/gtest.h>

#include "common/reply.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

// Field values are written without escaping, so spaces, "+" and Hangul appear as given. Masked
// replaces the password, even an empty one, with eight asterisks.
TEST(FormBody, WritesFieldsAsTheyAreAndMasksOnlyThePassword) {
  struct Row {
    QString id, password;
    std::vector<std::pair<QString, QString>> fields;
    QString text, masked;
  };
  const std::vector<Row> rows = {
      {"shop1", "pw", {}, "ID=shop1&PassWord=pw", "ID=shop1&PassWord=********"},
      {"shop1", "", {}, "ID=shop1&PassWord=", "ID=shop1&PassWord=********"},
      {"a b", "x+y", {{"category", "전체"}}, "ID=a b&PassWord=x+y&category=전체",
       "ID=a b&PassWord=********&category=전체"},
      // The whole password is masked, "&" and all, and the fields after it stay.
      {"shop1", "p&w=1&category=x", {{"category", "전체"}},
       "ID=shop1&PassWord=p&w=1&category=x&category=전체", "ID=shop1&PassWord=********&category=전체"},
      {"shop1", "pw", {{"phone", "01012345678"}, {"name", ""}}, "ID=shop1&PassWord=pw&phone=01012345678&name=",
       "ID=shop1&PassWord=********&phone=01012345678&name="},
  };
  for (const Row& r : rows) {
    FormBody body(r.id, r.password);
    for (const auto& [name, value] : r.fields) body.Field(name, value);
    EXPECT_EQ(body.Text(), r.text);
    EXPECT_EQ(body.Masked(), r.masked);
    // Checks that no piece of the "p&w" password survives in the masked text.
    EXPECT_FALSE(body.Masked().contains(u"p&w")) << r.text.toStdString();
  }
}

// MaskedBody sees only text, so unlike FormBody::Masked it masks up to the next "&" or the end of
// the string. Text without "PassWord=" is returned unchanged.
TEST(MaskedBody, MasksTheTextAfterPassWordUpToTheNextAmpersand) {
  EXPECT_EQ(MaskedBody(QStringLiteral("ID=a&PassWord=secret&menu=1")), u"ID=a&PassWord=********&menu=1");
  EXPECT_EQ(MaskedBody(QStringLiteral("ID=a&PassWord=")), u"ID=a&PassWord=********");
  EXPECT_EQ(MaskedBody(QStringLiteral("ID=a&PassWord=x")), u"ID=a&PassWord=********");
  EXPECT_EQ(MaskedBody(QStringLiteral("ID=a")), u"ID=a");
}

// A value runs from "tag[" to "]tag", or to the next "tag[" or the end when no closing comes
// first. Only a missing opening gives nullopt. In the SOregdate1num rows, the first "num[" found
// is the tail of "SOregdate1num[", and "]SOregdate1num" never contains "]num", so the value runs
// on to the next "num[" or to the end.
TEST(TagReply, FindsTheValueByItsMarkers) {
  struct Row {
    const char* reply;
    const char* tag;
    std::optional<QString> value;
  };
  const std::vector<Row> rows = {
      {"count[3]count time[5분]time", "count", "3"},
      {"time[5분]time", "count", std::nullopt},
      {"count[3 and more", "count", "3 and more"},
      {"count[]count", "count", ""},
      // A second opening before the closing ends the value.
      {"count[1 count[2]count", "count", "1 "},
      // Matching is case-sensitive; the first opening counts, also inside a longer name.
      {"Count[9]Count", "count", std::nullopt},
      {"SOregdate1num[x]SOregdate1num num[7]num", "num", "x]SOregdate1num "},
      {"SOregdate1num[x]SOregdate1num", "num", "x]SOregdate1num"},
      {"번호[12]번호 storename[가게]storename", "번호", "12"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(TagReply(QString::fromUtf8(r.reply), QString::fromUtf8(r.tag)), r.value) << r.reply;
  }
}

// Records are cut at each "<menubrr>" opening, so for every row the number of records equals the
// delimiter count. CountDelimiters returns that count as a decimal string and counts without
// overlap: "aaaa" with "aa" gives 2, and an empty delimiter gives 0.
TEST(ListRecords, CutsRecordsAndCountDelimitersCountsThem) {
  struct Row {
    const char* reply;
    QStringList records;
  };
  const std::vector<Row> rows = {
      {"", {}},
      {"head <menubrr>a</menubrr> x <menubrr>b</menubrr><menubrr>c</menubrr>tail", {"a", "b", "c"}},
      // No closing: up to the next opening, or the end.
      {"<menubrr>a<menubrr>b</menubrr><menubrr>c", {"a", "b", "c"}},
      {"<menubrr></menubrr>", {""}},
  };
  for (const Row& r : rows) {
    const QString reply = QString::fromUtf8(r.reply);
    QStringList got;
    for (QStringView v : ListRecords(reply)) got << v.toString();
    EXPECT_EQ(got, r.records) << r.reply;
    EXPECT_EQ(CountDelimiters(reply, QStringLiteral("<menubrr>")), QString::number(r.records.size()));
  }
  EXPECT_EQ(CountDelimiters(QStringLiteral("aaaa"), QStringLiteral("aa")), u"2");
  EXPECT_EQ(CountDelimiters(QStringLiteral("abc"), QString()), u"0");
}

// HasVerdict is a plain containment test, so an empty reply holds no verdict.
TEST(Verdict, IsAPlainSubstring) {
  EXPECT_TRUE(HasVerdict(u"접수 성공!", QString::fromUtf16(판정::성공)));
  EXPECT_TRUE(HasVerdict(u"이미 등록", QString::fromUtf16(판정::이미)));
  EXPECT_FALSE(HasVerdict(u"없음", QString::fromUtf16(판정::있음)));
  EXPECT_FALSE(HasVerdict(u"", QString::fromUtf16(판정::성공)));
}

// Only runs of one and the same character shrink. "\r\n\r\n" stays as it is because no two equal
// breaks touch.
TEST(CollapseBreaks, ShrinksRunsOfTheSameBreakOnly) {
  EXPECT_EQ(CollapseBreaks(QStringLiteral("a\r\r\r\r\rb")), u"a\rb");
  EXPECT_EQ(CollapseBreaks(QStringLiteral("a\n\n\nb")), u"a\nb");
  EXPECT_EQ(CollapseBreaks(QStringLiteral("a\r\n\r\nb")), u"a\r\n\r\nb");
  // Eleven halvings: a run of 2048 still ends as one, 2049 as two.
  EXPECT_EQ(CollapseBreaks(QString(2048, u'\r')), u"\r");
  EXPECT_EQ(CollapseBreaks(QString(2049, u'\r')), u"\r\r");
}

// Encoding maps "+" to "플랏뚜ㅋ", CRLF to "!줄바꿈!" and "&" to "!123!". Decoding turns "!123!" into the
// full-width "＆", so a round trip does not give back the ASCII ampersand. Decoding also reads
// "!줄!" as CRLF and "ccdd" as "+".
TEST(Qib, EncodesAndDecodesTheServiceTokens) {
  const QString text = QStringLiteral("a+b\r\nc&d");
  const QString encoded = QibEncodeAA(text);
  EXPECT_EQ(encoded, u"a플랏뚜ㅋb!줄바꿈!c!123!d");
  EXPECT_EQ(QibDecodeAA(encoded), u"a+b\r\nc＆d");
  // Lone LF and the full-width ampersand; a lone CR is kept.
  EXPECT_EQ(QibEncodeAA(QStringLiteral("x\ny＆z\r")), u"x!줄!y!123!z\r");
  EXPECT_EQ(QibDecodeAA(QStringLiteral("x!줄!yccdd!!z")), u"x\r\ny+z");
}

}  // namespace
}  // namespace kiosk
