/*
 * Tests the kitchen order sheets: which menu row sends an item to a printer, how the daily order
 * counter is derived, how BuildOrderSheets spreads a cart over the four print slots, and how
 * 주문서_만들기 stores the counter, logs and queues into the shared slot data. OrderSheetBuild drives
 * BuildOrderSheets with an OrderSheetInput filled in SetUp. OrderSheetQueue works on the shared
 * state G and the settings file instead; it runs BuildPrinterStrings first and clears the global
 * menu table in TearDown. Expected bytes are written with the hex pieces from receipt_bytes.h.
 */
#include <gtest/gtest.h>

#include "common/ini.h"
#include "common/log.h"
#include "common/state.h"
#include "printing/order_sheet.h"
#include "printing/print_slots.h"
#include "printing/reception_ticket.h"
#include "receipt_bytes.h"
#include "startup/startup_settings.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

using namespace test::hex;

// Fills just the title, category and printtext columns of a row and leaves every other column at
// its default.
MenuRow Menu(const char16_t* title, const char16_t* category, const char16_t* printtext) {
  MenuRow row;
  row[메뉴열::title] = QString::fromUtf16(title);
  row[메뉴열::category] = QString::fromUtf16(category);
  row[메뉴열::printtext] = QString::fromUtf16(printtext);
  return row;
}

// The tests rely on row order. 떡볶이 appears first in an excluded row and again under 분식. 라면 appears
// twice with different printtext. 물 has an empty printer part. The default MenuRow at the end has
// no title to match.
MenuTable Catalogue() {
  MenuTable t;
  t.rows = {Menu(u"떡볶이", u"분류없음", u"바;;"),  // a hidden record is never the match
            Menu(u"라면", u"분식", u"주방;x;y"),   Menu(u"떡볶이", u"분식", u"주방;;"),
            Menu(u"커피", u"음료", u"바;;"),       Menu(u"라면", u"음료", u"바;;"),  // the first title wins
            Menu(u"물", u"음료", u";;"),           MenuRow{}};  // skipped records leave blank rows
  return t;
}

TEST(PrinterRouting, FirstShownRowWithTheExactTitle) {
  const MenuTable t = Catalogue();
  // The lookup returns the whole printtext of the match, so 라면 yields 주방;x;y from its first row
  // and never 바;; from the later one.
  EXPECT_EQ(QIB_메인메뉴_프린터(t, QStringLiteral("라면")), QStringLiteral("주방;x;y"));
  EXPECT_EQ(QIB_메인메뉴_프린터(t, QStringLiteral("떡볶이")), QStringLiteral("주방;;"));
  EXPECT_EQ(QIB_메인메뉴_프린터(t, QStringLiteral("물")), QStringLiteral(";;"));
  EXPECT_EQ(QIB_메인메뉴_프린터(t, QStringLiteral("라면 ")), QString());  // exact comparison
  EXPECT_EQ(QIB_메인메뉴_프린터(t, QStringLiteral("커피 ")), QString());
  // An empty table gives an empty string, the same result as no match.
  EXPECT_EQ(QIB_메인메뉴_프린터(MenuTable{}, QStringLiteral("라면")), QString());
}

TEST(OrderCounter, NumberOfTheDay) {
  const QDate today(2024, 3, 5);
  // The stored value is the day as yyyyMMdd followed by a running number. When the prefix is
  // today, the result is the tail plus one, zero-padded to four digits; otherwise numbering
  // restarts at 0001. So a tail of 0012 gives 0013, and 9999 gives 10000, because padding never
  // cuts digits.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"", "0001"},
      {"202403040041", "0001"},   // yesterday
      {"202403050012", "0013"},
      {"202403050041", "0042"},
      {"202403059999", "10000"},  // past four digits
      {"2024030510000", "10001"},
      {"20240305abc", "0001"},    // a tail that is no number reads 0
      {"20240305", "0001"},
      {"garbage", "0001"},
  };
  for (const auto& [stored, number] : cases)
    EXPECT_EQ(NextOrderNumber(QString::fromLatin1(stored), today), QString::fromLatin1(number)) << stored;
}

// Where the configuration file refuses the write, the stored counter stays
// behind: the number follows the later of it and the last one this run
// handed out, each by the day's rules.
TEST(OrderCounter, FollowsTheLaterOfTheStoredAndTheLastHandedOut) {
  const QDate today(2024, 3, 5);
  struct Row {
    const char *stored, *handedOut, *number;
  };
  // The handed-out value uses the same format. Each value is first read by the day rule, where
  // another day counts as zero, and the larger one plus one is the result. Stored 0007 and handed
  // out 0009 give 0010. A value handed out the previous day counts for nothing, so a stored 0004
  // gives 0005.
  const Row rows[] = {
      {"", "202403050001", "0002"},              // the file was never written
      {"202403050007", "202403050001", "0008"},  // stored later (another writer)
      {"202403050007", "202403050009", "0010"},  // the writes were refused
      {"202403040041", "202403050003", "0004"},  // stored of yesterday
      {"202403050004", "202403040099", "0005"},  // handed out yesterday: after midnight
      {"", "202403040099", "0001"},
      {"202403050012", "", "0013"},              // nothing handed out yet
      {"202403059999", "2024030510000", "10001"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(NextOrderNumber(QString::fromLatin1(r.stored), today, QString::fromLatin1(r.handedOut)),
              QString::fromLatin1(r.number))
        << r.stored << " / " << r.handedOut;
}

class OrderSheetBuild : public testing::Test {
 protected:
  // Slot 2 is named 주방, the printer that 라면 and 떡볶이 route to. Slot 1 is 바, and slot 3 has no name.
  void SetUp() override {
    in_.window.lblPhone0 = QStringLiteral("010-1**4-5678");
    in_.m_CartSep = QStringLiteral("◈");
    in_.m_PrintSlotName = {QStringLiteral("카운터"), QStringLiteral("바"), QStringLiteral("주방"), QString()};
    in_.esc = test::EscPosCodes();
    // The input holds only a pointer to the catalogue. catalogue_ is declared before in_, so it is
    // built first and lives as long as the input.
    in_.menus = &catalogue_;
    in_.now = QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7));
    // The stored counter is of the test's own day and ends in 0041, so the next number is 0042
    // unless a test sets another one.
    in_.storedCounter = QStringLiteral("202403050041");
  }
  MenuTable catalogue_ = Catalogue();
  OrderSheetInput in_;
};

TEST_F(OrderSheetBuild, OneKitchenSheetWithHeaderCounterAndOptions) {
  in_.window.m_AskPartySize = true;
  in_.window.CMD3[2] = QStringLiteral("2");
  // A stored tail of 9999 makes this order number 10000, and the header prints it in full after
  // the date and time.
  in_.storedCounter = QStringLiteral("202403059999");
  // The third field is the quantity printed on the sheet, 2 here. After the empty field comes the
  // option group 토핑 with its choice and price pairs, and each choice becomes one ▷ line.
  in_.m_OrderCart = QStringLiteral("라면◈1◈2◈4500◈9000◈◈토핑◈치즈◈500◈계란◈1000");
  const OrderSheets out = BuildOrderSheets(in_);
  EXPECT_TRUE(out.counterAdvanced);
  // counterValue is the string to store: the day prefix followed by the unpadded 10000.
  EXPECT_EQ(out.counterValue, QStringLiteral("2024030510000"));
  EXPECT_TRUE(out.sheets[0].isEmpty());
  EXPECT_TRUE(out.sheets[1].isEmpty());
  EXPECT_TRUE(out.sheets[3].isEmpty());
  // Only slot 2 is named 주방, the printer of 라면, so only it gets bytes. The sheet holds the title,
  // the date line with the counter, the phone, the party size from CMD3[2], the column header, the
  // item with its quantity right-aligned, and one line per chosen option.
  test::ExpectBytes(out.sheets[2],
                    Cat({INIT,                                                               //
                         BIG, Sp(4), "5B20C1D620B9AE20BCAD205D", Sp(5), NORM, CRLF, CRLF,    // [ 주 문 서 ]
                         BIG, Ascii("24/03/05 09:05   10000"), NORM, CRLF,                   // date, counter
                         kEqRule,                                                            //
                         "20", BIG, Ascii("NO: 010-1**4-5678"), NORM, CRLF,                  //
                         "20", BIG, "C3D1C0CEBFF83A2032B8ED", NORM, CRLF,                    // 총인원: 2명
                         kItemHeader,                                                        //
                         TALL, "B6F3B8E9", Sp(34), Ascii("   2"), NORM, CRLF,                // 라면, 2
                         TALL, "2020A2B9", "C4A1C1EE", Sp(32), NORM, CRLF,                   //   ▷치즈
                         TALL, "2020A2B9", "B0E8B6F5", Sp(32), NORM, CRLF,                   //   ▷계란
                         kEqRule, kEnd}));
}

TEST_F(OrderSheetBuild, LinesGoToEverySlotOfTheirPrinterAndNowhereElse) {
  // Slots 1 and 2 both carry 주방, so each gets the kitchen sheet. 커피 routes to 바 in slot 3, and 물,
  // whose printtext names no printer, is printed on none.
  in_.m_PrintSlotName = {QStringLiteral("카운터"), QStringLiteral("주방"), QStringLiteral("주방"), QStringLiteral("바")};
  in_.m_OrderCart = QStringLiteral("떡볶이◈1◈1◈5000◈5000◈◈◈커피◈1◈3◈2000◈6000◈◈샷◈추가◈500◈◈◈물◈1◈1◈0◈0");
  const OrderSheets out = BuildOrderSheets(in_);
  EXPECT_TRUE(out.sheets[0].isEmpty());
  EXPECT_FALSE(out.sheets[1].isEmpty());
  EXPECT_EQ(out.sheets[1], out.sheets[2]);  // the same complete sheet twice
  EXPECT_TRUE(out.sheets[1].contains(QStringLiteral("떡볶이")));
  EXPECT_FALSE(out.sheets[1].contains(QStringLiteral("커피")));
  EXPECT_TRUE(out.sheets[3].contains(QStringLiteral("커피")));
  EXPECT_TRUE(out.sheets[3].contains(QStringLiteral("▷추가")));
  EXPECT_FALSE(out.sheets[3].contains(QStringLiteral("떡볶이")));
  for (const QString& sheet : out.sheets) EXPECT_FALSE(sheet.contains(QStringLiteral("물")));
  // Every title here exists in the catalogue, 물 included, so nothing is reported as unknown even
  // though 물 is printed nowhere.
  EXPECT_TRUE(out.unknownMenus.isEmpty());
}

TEST_F(OrderSheetBuild, UnknownMenuIsLeftOffAndTheRestPrints) {
  // Spelled with a blank: not the catalogue's title. Its option goes with it.
  in_.m_OrderCart = QStringLiteral("떡 볶이◈1◈1◈5000◈5000◈◈맛◈매운맛◈0◈◈◈커피◈1◈1◈2000◈2000");
  const OrderSheets out = BuildOrderSheets(in_);
  // The unknown title is reported by name, the other line still prints, and the counter still
  // advances from the stored 0041 to 0042.
  EXPECT_EQ(out.unknownMenus, QStringList{QStringLiteral("떡 볶이")});
  EXPECT_TRUE(out.sheets[1].contains(QStringLiteral("커피")));
  for (const QString& sheet : out.sheets) EXPECT_FALSE(sheet.contains(QStringLiteral("매운맛")));
  EXPECT_TRUE(out.counterAdvanced);
  EXPECT_EQ(out.number, QStringLiteral("0042"));
}

TEST_F(OrderSheetBuild, NoSheetButCounterAdvancesWithoutTargetsOrCatalogue) {
  // 물 routes to no printer, so no sheet is built, yet a non-empty cart still takes a number. With
  // menus set to null, every title is unknown and the result is the same.
  in_.m_OrderCart = QStringLiteral("물◈1◈1◈0◈0");
  OrderSheets out = BuildOrderSheets(in_);
  EXPECT_TRUE(out.counterAdvanced);
  for (const QString& sheet : out.sheets) EXPECT_TRUE(sheet.isEmpty());

  in_.menus = nullptr;
  in_.m_OrderCart = QStringLiteral("커피◈1◈1◈2000◈2000");
  out = BuildOrderSheets(in_);
  EXPECT_TRUE(out.counterAdvanced);
  EXPECT_EQ(out.unknownMenus, QStringList{QStringLiteral("커피")});
  for (const QString& sheet : out.sheets) EXPECT_TRUE(sheet.isEmpty());
}

TEST_F(OrderSheetBuild, EmptyCartLeavesTheCounter) {
  // Among these cases, only the empty cart leaves counterAdvanced false.
  const OrderSheets out = BuildOrderSheets(in_);
  EXPECT_FALSE(out.counterAdvanced);
  for (const QString& sheet : out.sheets) EXPECT_TRUE(sheet.isEmpty());
}

// The builder as the main window calls it: counter key, logs and queueing.
class OrderSheetQueue : public test::KioskTest {
 protected:
  // The fixture works on shared globals. G supplies the cart, separator and slot names,
  // m_MenuTable holds the catalogue, and the counter lives in the settings under 키::접수증번호.
  void SetUp() override {
    KioskTest::SetUp();
    BuildPrinterStrings();  // the strings the program starts with
    G.m_CartSep = QStringLiteral("◈");
    G.m_PrintSlotName = {QStringLiteral("주방"), QString(), QStringLiteral("바"), QString()};
    m_MenuTable = Catalogue();
    WriteSetting(QString::fromUtf16(키::접수증번호), QStringLiteral("202403050041"));
    window_.lblPhone0 = QStringLiteral("010-1234-5678");
  }
  void TearDown() override {
    // m_MenuTable is global, so it is reset here to keep it from reaching the tests that follow.
    m_MenuTable = MenuTable{};
    KioskTest::TearDown();
  }
  QString Counter() const { return ReadSetting(QString::fromUtf16(키::접수증번호)); }
  ReceptionCaptions window_;
};

TEST_F(OrderSheetQueue, StoresCounterThenLogsAndQueuesInSlotOrder) {
  G.m_OrderCart = QStringLiteral("커피◈1◈1◈2000◈2000◈◈◈라면◈1◈1◈4500◈4500");
  // 접수증_만들기 runs first and leaves its ticket in slot 0. The kitchen sheet for slot 0 must then be
  // appended after the ticket rather than replace it.
  ASSERT_TRUE(접수증_만들기(window_));  // slot 0 shares its name with the kitchen
  const QString ticket = G.m_PrintSlotData[0];
  ASSERT_TRUE(주문서_만들기(window_));
  EXPECT_EQ(Counter(), QStringLiteral("202403050042"));
  // Building again from the shared state reads the stored 0042 back and hands out 0043, which
  // shows that 주문서_만들기 wrote the setting.
  const OrderSheets sheets = BuildOrderSheets(OrderSheetInput::FromShared(window_));  // now 0043
  ASSERT_TRUE(G.m_PrintSlotData[0].startsWith(ticket));
  EXPECT_TRUE(G.m_PrintSlotData[0].mid(ticket.size()).contains(QStringLiteral("라면")));
  EXPECT_TRUE(G.m_PrintSlotData[2].contains(QStringLiteral("커피")));
  // The bar sheet's header shows the counter 0042 with spaces in front of it.
  EXPECT_TRUE(G.m_PrintSlotData[2].contains(QStringLiteral("   0042")));
  EXPECT_EQ(sheets.number, QStringLiteral("0043"));

  // Ticket, then slot 0's sheet, then slot 2's.
  const QString log = LogText(QStringLiteral("_PRN"));
  // Each queued text is logged under a banner with its slot name followed by CR LF. The kitchen
  // banner is searched for after the ticket's own, so the sheet's separate entry is the one found.
  const qsizetype ticketAt = log.indexOf(QStringLiteral("========== 주방 ==========\r\n") + ticket);
  const qsizetype kitchenAt = log.indexOf(QStringLiteral("========== 주방 =========="), ticketAt + 1);
  const qsizetype barAt = log.indexOf(QStringLiteral("========== 바 ==========\r\n") + G.m_PrintSlotData[2]);
  EXPECT_EQ(ticketAt, 19);
  EXPECT_LT(ticketAt, kitchenAt);
  EXPECT_LT(kitchenAt, barAt);
}

TEST_F(OrderSheetQueue, UnknownMenuLoggedOnceWhileTheOthersPrint) {
  G.m_OrderCart = QStringLiteral("짬뽕◈1◈1◈7000◈7000◈◈맵기◈1단계◈0◈2단계◈0◈◈◈커피◈1◈1◈2000◈2000");
  EXPECT_TRUE(주문서_만들기(window_));
  EXPECT_EQ(Counter(), QStringLiteral("202403050042"));
  EXPECT_TRUE(G.m_PrintSlotData[2].contains(QStringLiteral("커피")));
  EXPECT_TRUE(G.m_PrintSlotData[0].isEmpty());
  // The unknown title shows up in exactly one log line, and its choices 1단계 and 2단계 are dropped
  // with it. Slot 0 stays empty because 짬뽕 matched no row.
  const QStringList lines = LogLines().filter(QStringLiteral("짬뽕"));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0], QStringLiteral("frmMain→주문서_만들기 메뉴 없음: 짬뽕 ... 주문서 제외"));
}

TEST_F(OrderSheetQueue, EmptyCartTouchesNothing) {
  // With an empty cart the call returns true, but it neither stores a counter nor writes to the
  // _PRN log.
  EXPECT_TRUE(주문서_만들기(window_));
  EXPECT_EQ(Counter(), QStringLiteral("202403050041"));
  EXPECT_TRUE(LogText(QStringLiteral("_PRN")).isEmpty());
}

TEST_F(OrderSheetQueue, MalformedCartIsReportedAndNeitherCountedNorQueued) {
  // A line cut short after its second field makes the call fail. The counter and slot 2 stay as
  // they were, and the error is logged with the 주문서_만들기 tag.
  G.m_OrderCart = QStringLiteral("커피◈1");
  EXPECT_FALSE(주문서_만들기(window_));
  EXPECT_EQ(Counter(), QStringLiteral("202403050041"));
  EXPECT_TRUE(G.m_PrintSlotData[2].isEmpty());
  EXPECT_TRUE(LogText().contains(QStringLiteral("e)frmMain->주문서_만들기[Erl:=")));
}

}  // namespace
}  // namespace kiosk
