/*
 * Drives hand-built catalogue replies through Parsing and ParseDisplayCatalogue, then checks
 * G.m_Categories and the entry table G.m_DisplayMenus through DisplayEntryCount and DisplayCell.
 * Replies are assembled from Entry records. The group-count column is looked up in m_MenuTable, so
 * the fixture clears it around each test.
 */
#include <gtest/gtest.h>

#include "common/state.h"
#include "menu/menu_table.h"
#include "menu/picker_catalogue.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

// Builds one submenuname record: the name, then the price between " !!!!" and "@@@@", then five
// fields between " !n!!!" and "@n@@@". Fields 1, 4 and 5 hold fixed markers so tests can see where
// each one lands.
QString Entry(const QString& name, const QString& price, const QString& code, const QString& f3 = QString()) {
  return QStringLiteral("\r\n<submenuname>") + name + QStringLiteral(" !!!!") + price +
         QStringLiteral("@@@@ !1!!!N@1@@@ !2!!!") + code + QStringLiteral("@2@@@ !3!!!") + f3 +
         QStringLiteral("@3@@@ !4!!!4@4@@@ !5!!!five@5@@@</submenuname>");
}

class PickerCatalogue : public test::KioskTest {
 protected:
  void SetUp() override {
    KioskTest::SetUp();
    m_MenuTable = {};
  }
  void TearDown() override {
    m_MenuTable = {};
    KioskTest::TearDown();
  }
  // Collects each entry's EntryName cell in table order.
  QStringList Names() const {
    QStringList n;
    for (int e = 0; e < DisplayEntryCount(G.m_DisplayMenus); ++e) n << DisplayCell(G.m_DisplayMenus, e, 표시열::EntryName);
    return n;
  }
};

TEST_F(PickerCatalogue, ReadsCategoriesAndEntriesWithEveryRow) {
  // Text outside menubrr is ignored, and the spaces around " 식사 " and " 3000 " are trimmed.
  const QString reply = QStringLiteral("x<menubrr><mainmenuname> 식사 </mainmenuname>") + Entry(" 김밥 ", " 3000 ", "101", "a!123!b") +
                        Entry("라면", "4000", "102") + QStringLiteral("\r\n<mainmenuname>음료</mainmenuname>") +
                        Entry("콜라", "1500", "201") + QStringLiteral("\r\n</menubrr>y");
  ASSERT_TRUE(Parsing(reply));
  EXPECT_EQ(G.m_Categories, (QStringList{"식사", "음료"}));
  ASSERT_EQ(DisplayEntryCount(G.m_DisplayMenus), 3);
  // Each entry takes nine cells: category, name, price, field 1, code, group count "0", field 3
  // with !123! read as ＆, field 5, then field 4.
  EXPECT_EQ(G.m_DisplayMenus.mid(0, 9),
            (QStringList{"식사", "김밥", "3000", "N", "101", "0", "a＆b", "five", "4"}));
  // Entries take the latest mainmenuname, so the third entry belongs to 음료.
  EXPECT_EQ(DisplayCell(G.m_DisplayMenus, 1, 표시열::EntryCategory), "식사");
  EXPECT_EQ(DisplayCell(G.m_DisplayMenus, 2, 표시열::EntryCategory), "음료");
}

TEST_F(PickerCatalogue, OneRecordPerCategoryGivesTheSameTables) {
  const QString one = QStringLiteral("<menubrr><mainmenuname>A</mainmenuname>") + Entry("a1", "1", "1") +
                      QStringLiteral("<mainmenuname>B</mainmenuname>") + Entry("b1", "2", "2") + QStringLiteral("</menubrr>");
  const QString many = QStringLiteral("<menubrr>\r\n<mainmenuname>A</mainmenuname>") + Entry("a1", "1", "1") +
                       QStringLiteral("\r\n</menubrr>\r\n<menubrr>\r\n<mainmenuname>B</mainmenuname>\r\n") +
                       Entry("b1", "2", "2") + QStringLiteral("\r\n</menubrr>\r\n");
  QStringList c1, e1, c2, e2;
  ASSERT_TRUE(ParseDisplayCatalogue(one, c1, e1));
  ASSERT_TRUE(ParseDisplayCatalogue(many, c2, e2));
  EXPECT_EQ(c1, c2);
  EXPECT_EQ(e1, e2);
}

TEST_F(PickerCatalogue, CategoriesWithoutEntriesKeepTheirPlace) {
  // 빈 has no entries and 줄만 is followed only by blank lines, yet both keep their place in the
  // category list.
  const QString reply = QStringLiteral("<menubrr><mainmenuname>빈</mainmenuname><mainmenuname>A</mainmenuname>") +
                        Entry("a", "1", "1") + QStringLiteral("<mainmenuname>줄만</mainmenuname>\r\n\r\n</menubrr>");
  ASSERT_TRUE(Parsing(reply));
  EXPECT_EQ(G.m_Categories, (QStringList{"빈", "A", "줄만"}));
  EXPECT_EQ(Names(), QStringList{"a"});
}

TEST_F(PickerCatalogue, NotACatalogueKeepsTheTables) {
  G.m_Categories = {"old"};
  G.m_DisplayMenus = QStringList(9, "x");
  // Each of these replies returns true yet leaves the earlier tables alone.
  for (const char* reply : {"", "<mainmenuname>A</mainmenuname>", "<menubrr>nothing</menubrr>"}) {
    EXPECT_TRUE(Parsing(QString::fromUtf8(reply))) << reply;
    EXPECT_EQ(G.m_Categories, QStringList{"old"});
    EXPECT_EQ(G.m_DisplayMenus.size(), 9);
  }
}

TEST_F(PickerCatalogue, AMissingOpeningDropsTheWholeReplyAMissingClosingDoesNot) {
  G.m_Categories = {"old"};
  // A broken field 3 opening in the second record fails the whole reply, so the valid first record
  // is dropped too.
  QString bad = QStringLiteral("<menubrr><mainmenuname>A</mainmenuname>") + Entry("a", "1", "1") +
                Entry("b", "2", "2").replace(" !3!!!", " !3!!") + QStringLiteral("</menubrr>");
  EXPECT_FALSE(Parsing(bad));
  EXPECT_EQ(G.m_Categories, QStringList{"old"});

  // Without the price's closing "@@@@", the price cell runs on to the end of the record.
  QString open = QStringLiteral("<menubrr><mainmenuname>A</mainmenuname>") +
                 QStringLiteral("<submenuname>n !!!! 7 !1!!!1@1@@@ !2!!!c@2@@@ !3!!!@3@@@ !4!!!@4@@@ !5!!!@5@@@</submenuname>") +
                 QStringLiteral("</menubrr>");
  ASSERT_TRUE(Parsing(open));
  EXPECT_EQ(DisplayCell(G.m_DisplayMenus, 0, 표시열::EntryPrice),
            "7 !1!!!1@1@@@ !2!!!c@2@@@ !3!!!@3@@@ !4!!!@4@@@ !5!!!@5@@@");
}

TEST_F(PickerCatalogue, OnlySpacesAreTrimmedAndOnlyNamesAndFieldsThreeAndFiveDecoded) {
  // Only spaces are trimmed, so the leading CRLF stays. !123! is decoded in the name but not in
  // the price or the code.
  const QString reply = QStringLiteral("<menubrr><mainmenuname>A</mainmenuname>") +
                        Entry("\r\n x!123!y ", " 1!123! ", "c!123!") + QStringLiteral("</menubrr>");
  ASSERT_TRUE(Parsing(reply));
  EXPECT_EQ(DisplayCell(G.m_DisplayMenus, 0, 표시열::EntryName), "\r\n x＆y");
  EXPECT_EQ(DisplayCell(G.m_DisplayMenus, 0, 표시열::EntryPrice), "1!123!");
  EXPECT_EQ(DisplayCell(G.m_DisplayMenus, 0, 표시열::EntryCode), "c!123!");
}

TEST_F(PickerCatalogue, GroupCountComesFromTheFirstMatchingMenuRow) {
  // Both 101 entries take 3 from the first matching row, not 1 from the later one. Code 999 finds
  // no row, and the empty code does not match the blank row, so both give 0.
  MenuRow withGroups{};
  withGroups[메뉴열::num] = "101";
  withGroups[메뉴열::add1] = withGroups[메뉴열::add2] = withGroups[메뉴열::add4] = "g";
  MenuRow later{};
  later[메뉴열::num] = "101";
  later[메뉴열::add1] = "g";
  m_MenuTable.rows = {withGroups, later, MenuRow{}};
  const QString reply = QStringLiteral("<menubrr><mainmenuname>A</mainmenuname>") + Entry("a", "1", "101") +
                        Entry("b", "1", "101") + Entry("c", "1", "999") + Entry("d", "1", "") + QStringLiteral("</menubrr>");
  ASSERT_TRUE(Parsing(reply));
  QStringList counts;
  for (int e = 0; e < 4; ++e) counts << DisplayCell(G.m_DisplayMenus, e, 표시열::EntryGroupCount);
  EXPECT_EQ(counts, (QStringList{"3", "3", "0", "0"}));
}

}  // namespace
}  // namespace kiosk
