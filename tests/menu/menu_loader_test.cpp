/*
 * Tests the menu and category reply parsers on hand-built records and on the reply the test store
 * service builds from its demo data. It then loads both tables through Read_대분류_전체 and Read_메뉴
 * against that service. The loaders write into the global m_MenuTable and m_CategoryTable, so the
 * fixture empties them before and after each test. The failure test changes the base URL or
 * injects service faults one row at a time and restores both after each row. It checks that the
 * last catalogue survives an outage but not a real empty reply.
 */
#include <gtest/gtest.h>

#include "common/state.h"
#include "common/store_pages.h"
#include "menu/menu_loader.h"
#include "store_data.h"
#include "support/raw_peer.h"
#include "support/store_fixture.h"

namespace kiosk {
namespace {

namespace 열 = 메뉴열;

// Frames one record the way a reply carries it, between "<menubrr>" and "</menubrr>" with a CRLF
// after.
QString Rec(const QString& body) { return QStringLiteral("<menubrr>") + body + QStringLiteral("</menubrr>\r\n"); }
QString Rec(const char* body) { return Rec(QString::fromUtf8(body)); }

// A row whose every cell is empty is what a skipped record leaves at the end of the menu table.
bool AllEmpty(const MenuRow& row) {
  for (const QString& c : row)
    if (!c.isEmpty()) return false;
  return true;
}

// The "분류없음" record is skipped without shrinking the table: three records give three rows, with
// the kept ones packed at the front (record 3 in row 1) and the last row all empty. A reply with
// no record tags gives no rows.
TEST(ParseMenuReply, SkippedRecordsLeaveEmptyRowsAtTheEnd) {
  const MenuTable t = ParseMenuReply(Rec("num[1]num title[가]title category[식사]category") +
                                     Rec("num[2]num title[나]title category[분류없음]category") +
                                     Rec("num[3]num title[다]title category[음료]category"));
  ASSERT_EQ(t.RowCount(), 3);
  EXPECT_EQ(t.Cell(0, 열::num), u"1");
  EXPECT_EQ(t.Cell(1, 열::num), u"3");
  EXPECT_EQ(t.Cell(1, 열::title), u"다");
  EXPECT_TRUE(AllEmpty(t.rows[2]));
  EXPECT_EQ(ParseMenuReply(QString()).RowCount(), 0);
  EXPECT_EQ(ParseMenuReply(QStringLiteral("no records here")).RowCount(), 0);
}

// printtext is kept only when it splits on ';' into exactly three parts. Anything else, such as
// "주방" (one part), "a;b" (two) or "a;b;c;d" (four), is stored as ";;".
TEST(ParseMenuReply, PrinttextKeepsOnlyThreeParts) {
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"주방;;", "주방;;"}, {";;", ";;"}, {"주방;1;2", "주방;1;2"}, {"주방", ";;"}, {"a;b;c;d", ";;"}, {"", ";;"},
      {"a;b", ";;"},
  };
  for (const auto& [given, stored] : rows) {
    const MenuTable t = ParseMenuReply(Rec(QStringLiteral("num[1]num printtext[") + QString::fromUtf8(given) +
                                           QStringLiteral("]printtext")));
    EXPECT_EQ(t.Cell(0, 열::printtext), QString::fromUtf8(stored)) << given;
  }
  // A record without any tag stores only the printtext ";;".
  const MenuTable bare = ParseMenuReply(Rec(""));
  ASSERT_EQ(bare.RowCount(), 1);
  // Each of the 43 columns checked is empty except printtext.
  for (int c = 0; c < 43; ++c) EXPECT_EQ(bare.Cell(0, c), c == 열::printtext ? u";;" : u"") << c;
}

// Per the expectations, the separator ◈ becomes ◇ in every column shown. The title turns "!줄바꿈!"
// into CRLF, "플랏뚜ㅋ" into "+" and "!123!" into "＆", keeping its spaces. infotext1 turns "!줄!" into
// CRLF and infotext2 turns "ccdd!!" into "+".
TEST(ParseMenuReply, ReplacesTheSeparatorAndDecodesFourColumns) {
  const MenuTable t = ParseMenuReply(Rec(
      "num[7◈]num title[  a!줄바꿈!b플랏뚜ㅋc!123!d ]title category[음료!123!주류]category infotext1[x!줄!y]infotext1 "
      "infotext2[ccdd!!]infotext2 type[t◈]type soldoutYN[S]soldoutYN SOregdate1[d1]SOregdate1 "
      "SOregdate2[d2]SOregdate2 add1[<yn>Y</yn><field> 맛!줄바꿈!◈ </field><mincount> 1 </mincount>"
      "<nooption> N </nooption><subtitle>매운◈맛!123!</subtitle><subprice>500</subprice>]add1"));
  ASSERT_EQ(t.RowCount(), 1);
  EXPECT_EQ(t.Cell(0, 열::num), u"7◇");
  EXPECT_EQ(t.Cell(0, 열::title), u"  a\r\nb+c＆d ");
  EXPECT_EQ(t.Cell(0, 열::category), u"음료＆주류");
  EXPECT_EQ(t.Cell(0, 열::infotext1), u"x\r\ny");
  EXPECT_EQ(t.Cell(0, 열::infotext2), u"+");
  EXPECT_EQ(t.Cell(0, 열::type), u"t◇");
  // The group title is neither decoded nor allowed to keep the separator.
  EXPECT_EQ(t.Cell(0, 열::add1), u"N◈맛!줄바꿈!◇◈1◈매운◇맛＆◈500");
  // soldoutYN is copied into soldoutYN_2, and each SOregdate column into its _2 twin.
  EXPECT_EQ(t.Cell(0, 열::soldoutYN), t.Cell(0, 열::soldoutYN_2));
  EXPECT_EQ(t.Cell(0, 열::SOregdate1_2), u"d1");
  EXPECT_EQ(t.Cell(0, 열::SOregdate2_2), u"d2");
}

TEST(ParseMenuReply, OptionGroupsNeedAYnAndAnOption) {
  struct Row {
    const char* add;
    const char* group;
  };
  // A stored group is nooption, field and mincount, then name/price pairs, all joined by the
  // separator, with absent elements left as empty fields. A blank or missing yn, no option at all,
  // or a subtitle without a subprice leaves the cell empty.
  const std::vector<Row> rows = {
      {"<yn>Y</yn><nooption>N</nooption><field>사이즈</field><mincount>1</mincount>"
       "<subtitle>보통</subtitle><subprice>0</subprice><subtitle>큰 것</subtitle><subprice>500</subprice>",
       "N◈사이즈◈1◈보통◈0◈큰 것◈500"},
      // Any non-blank yn makes the group exist; the elements may come in any order.
      {"<mincount>0</mincount><yn>없음</yn><field>추가</field><subtitle>밥</subtitle><subprice>1000</subprice>",
       "◈추가◈0◈밥◈1000"},
      {"<yn> </yn><field>추가</field><subtitle>밥</subtitle><subprice>1000</subprice>", ""},
      {"<field>추가</field><subtitle>밥</subtitle><subprice>1000</subprice>", ""},
      {"<yn>Y</yn><field>추가</field>", ""},
      {"<yn>Y</yn><subtitle>밥</subtitle>", ""},
      // Text between options is ignored; a missing </subtitle> makes the whole segment the name.
      {"<yn>Y</yn><subtitle>a</subtitle>x<subprice>1</subprice>junk<subtitle>b<subprice>2</subprice>",
       "◈◈◈a◈1◈b<subprice>2◈2"},
  };
  for (const Row& r : rows) {
    const MenuTable t =
        ParseMenuReply(Rec(QStringLiteral("num[1]num add3[") + QString::fromUtf8(r.add) + QStringLiteral("]add3")));
    EXPECT_EQ(t.Cell(0, 열::add3), QString::fromUtf8(r.group)) << r.add;
  }
}

TEST(ParseMenuReply, MissingTagsCarryOverFromEarlierRecords) {
  const MenuTable t = ParseMenuReply(
      Rec("num[1]num price[100]price") +
      Rec("num[2]num category[분류없음]category add2[<yn>Y</yn><field>F</field><subtitle>o</subtitle>"
          "<subprice>5</subprice>]add2") +
      Rec("num[3]num category[식사]category") +
      Rec("SOregdate1num[x]SOregdate1num num[4]num"));
  // Record 1 has no add2 and nothing came before it, so its add2 stays empty.
  ASSERT_EQ(t.RowCount(), 4);
  EXPECT_EQ(t.Cell(0, 열::price), u"100");
  EXPECT_EQ(t.Cell(0, 열::add2), u"");
  // Record 3 takes price from record 1 and add2 from the skipped record 2.
  EXPECT_EQ(t.Cell(1, 열::num), u"3");
  EXPECT_EQ(t.Cell(1, 열::price), u"100");
  // The carried group has no nooption or mincount, so both fields stay empty around F.
  EXPECT_EQ(t.Cell(1, 열::add2), u"◈F◈◈o◈5");
  // The first "num[" counts, even inside SOregdate1num[, and runs to the next "]num".
  EXPECT_EQ(t.Cell(2, 열::num), u"x]SOregdate1num num[4");
  EXPECT_EQ(t.Cell(2, 열::category), u"식사");
  // Four records with one skipped leave the fourth row all empty.
  EXPECT_TRUE(AllEmpty(t.rows[3]));
}

TEST(ParseCategoryReply, KeepsRecordsAsReceived) {
  const CategoryTable t = ParseCategoryReply(
      Rec("num[1]num category[커피!123!차]category discount[5]discount saving[1]saving YN[Y]YN foldYN[Y]foldYN") +
      Rec("num[2]num category[분류없음]category") +
      Rec("num[3]num category[◈ 디저트 ]category foldYN[y]foldYN") +
      Rec("num[4]num category[기타]category foldYN[]foldYN YN[N]YN"));
  ASSERT_EQ(t.RowCount(), 3);
  // The "분류없음" record leaves no row here, so four records give three rows. Discount and saving
  // missing from later records carry over from record 1. fold is empty for a foldYN of exactly "Y"
  // and "O" otherwise. Category decodes "!123!" but keeps the separator and the spaces.
  EXPECT_EQ(t.rows[0], (CategoryRow{"1", "커피＆차", "5", "1", "Y", ""}));
  // YN is found only with its blank; foldYN "y" is not "Y".
  EXPECT_EQ(t.rows[1], (CategoryRow{"3", "◈ 디저트 ", "5", "1", "Y", "O"}));
  EXPECT_EQ(t.rows[2], (CategoryRow{"4", "기타", "5", "1", "N", "O"}));
  // A reply whose only record is skipped gives an empty table.
  EXPECT_EQ(ParseCategoryReply(Rec("num[1]num category[분류없음]category")).RowCount(), 0);
  EXPECT_EQ(ParseCategoryReply(Rec("num[1]num category[x]category foldYN[N]foldYN")).rows[0][분류열::YN], u"");
}

TEST(ParseMenuReply, ReadsTheStoreServiceCatalogue) {
  const auto data = store::LoadStoreData(store::DemoStoreDataFile());
  ASSERT_TRUE(data);
  const MenuTable t = ParseMenuReply(store::MenuReply(*data, QStringLiteral("전체")));
  ASSERT_EQ(t.RowCount(), int(data->menus.size()));
  // Finds a row by its num; for an unknown num it reports a failure and returns an empty row, so
  // the caller's expectations fail rather than read out of range.
  auto row = [&](const char* num) -> const MenuRow& {
    for (const MenuRow& r : t.rows)
      if (r[열::num] == QString::fromUtf8(num)) return r;
    static const MenuRow none{};
    ADD_FAILURE() << "no menu " << num;
    return none;
  };
  EXPECT_EQ(row("101")[열::add1], u"N◈맵기◈1◈순한맛◈0◈보통◈0◈매운맛◈0");
  EXPECT_EQ(row("101")[열::add3], u"");
  EXPECT_EQ(row("106")[열::title], u"물냉면+비빔냉면 반반");
  EXPECT_EQ(row("301")[열::category], u"음료＆주류");
  EXPECT_EQ(row("301")[열::printtext], u"음료;;");
  EXPECT_EQ(row("305")[열::infotext1], u"국내산 쌀로 만든\r\n전통 식혜");
  EXPECT_EQ(row("007")[열::price], u"1000");
  // The "분류없음" menu is skipped, leaving the last row empty.
  EXPECT_TRUE(AllEmpty(t.rows.back()));  // the "분류없음" menu
}

class MenuLoaderTest : public test::StoreTest {
 protected:
  // Both global tables are emptied around the store fixture so a table loaded by one test never
  // feeds the next.
  void SetUp() override {
    StoreTest::SetUp();
    m_MenuTable = {};
    m_CategoryTable = {};
  }
  void TearDown() override {
    m_MenuTable = {};
    m_CategoryTable = {};
    StoreTest::TearDown();
  }
  const QString menuPage = QString::fromUtf16(페이지::menuloading1);
  const QString categoryPage = QString::fromUtf16(페이지::categoryloading);
};

// The category table is read first, then the menus of "전체". The request bodies carry ID and
// password, and the menu request adds the category. The log joins base URL, page and query with
// the password shown as asterisks.
TEST_F(MenuLoaderTest, LoadsBothTablesAndLogsTheRequests) {
  EXPECT_TRUE(Read_대분류_전체());
  EXPECT_TRUE(Read_메뉴(QStringLiteral("전체")));
  EXPECT_EQ(m_MenuTable.RowCount(), 21);
  ASSERT_EQ(m_CategoryTable.RowCount(), 3);
  EXPECT_EQ(m_CategoryTable.rows[2][분류열::category], u"음료＆주류");
  // A fold of "" here means the service sent foldYN "Y" for this category.
  EXPECT_EQ(m_CategoryTable.rows[2][분류열::fold], u"");

  const auto requests = Service().Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, categoryPage);
  EXPECT_EQ(requests[0].text, u"ID=demo&PassWord=demo1234");
  EXPECT_EQ(requests[1].path, menuPage);
  EXPECT_EQ(requests[1].text, u"ID=demo&PassWord=demo1234&category=전체");

  // The first two log lines belong to the category read; the menu lines are only checked to be
  // present.
  const QStringList lines = LogLines(QStringLiteral("_WinHttp_3"));
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines[0], QStringLiteral("Read_대분류_전체() ... ") + G.m_BaseURL + categoryPage +
                          QStringLiteral("?ID=demo&PassWord=********"));
  EXPECT_EQ(lines[1], u"Read_대분류_전체() ... ResponseStr:");
  EXPECT_TRUE(lines.contains(QStringLiteral("Read_메뉴() ... ") + G.m_BaseURL + menuPage +
                             QStringLiteral("?ID=demo&PassWord=********&category=전체")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Read_메뉴() ... ResponseStr:")));
}

// A reply with no record empties the tables only when it is a real reply;
// after an outage or a server error page the last catalogue stays.
TEST_F(MenuLoaderTest, KeepsTheCatalogueWhenTheRequestFails) {
  ASSERT_TRUE(Read_대분류_전체());
  ASSERT_TRUE(Read_메뉴(QStringLiteral("전체")));
  const MenuTable loaded = m_MenuTable;
  const QString live = G.m_BaseURL;
  // A record, then 100 MB more: given up once 32 MiB are in.
  const QByteArray record = "<menubrr>num[9]num title[x]title category[y]category";
  // 100 << 20 is 104,857,600 bytes of body after the record, declared in Content-Length so the
  // reply claims the full size.
  const qint64 fill = qint64(100) << 20;
  test::RawPeer huge({test::RawPeer::Reply(
      "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(record.size() + fill) + "\r\n\r\n" + record, fill)});
  ASSERT_TRUE(huge.Start());
  struct Row {
    const char* name;
    std::function<void()> fault;
    bool kept;
  };
  // An outage, a 500 page and an oversized reply keep both tables. A 200 whose menu reply is
  // "<html></html>" and whose category reply is empty clears them. Both loaders return true in
  // every row.
  const std::vector<Row> rows = {
      {"refused", [&] { G.m_BaseURL = RefusedBaseUrl(); }, true},
      {"500",
       [&] {
         Service().Fail500(menuPage, QStringLiteral("oops"));
         Service().Fail500(categoryPage, QStringLiteral("oops"));
       },
       true},
      {"over the size cap", [&] { G.m_BaseURL = huge.Url(QStringLiteral("http")); }, true},
      {"200 without records",
       [&] {
         Service().OverrideReply(menuPage, QStringLiteral("<html></html>"));
         Service().OverrideReply(categoryPage, QString());
       },
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    r.fault();
    EXPECT_TRUE(Read_대분류_전체());
    EXPECT_TRUE(Read_메뉴(QStringLiteral("전체")));
    EXPECT_EQ(m_MenuTable.RowCount(), r.kept ? loaded.RowCount() : 0);
    EXPECT_EQ(m_CategoryTable.RowCount(), r.kept ? 3 : 0);
    if (r.kept) {
      // The kept rows must equal the loaded ones cell for cell, not just in number.
      EXPECT_EQ(m_MenuTable.rows, loaded.rows);
    }
    // The live URL and cleared faults let the next row start from a working service.
    G.m_BaseURL = live;
    Service().ClearFaults();
  }
  // The loader logs how many menus it kept when the reply failed.
  EXPECT_TRUE(LogText(QStringLiteral("_WinHttp_3")).contains(u"Read_메뉴() ... 응답 없음: 이전 메뉴 21개 유지"));
}

}  // namespace
}  // namespace kiosk
