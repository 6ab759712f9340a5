/*
 * Checks that BuildReceptionTicket turns a TicketInput into exact printer bytes, that PartyText
 * words the party size, and that 접수증_만들기 queues and logs the ticket. Table cases start from
 * Plain() and apply their own setUp lambda before building, so each case states only what differs
 * from a bare ticket. Expected bytes are joined with Cat from the shared head, rule, header and
 * end pieces. The TicketQueue fixture works through the shared state G instead of a TicketInput,
 * and compares its result with a ticket built from that same state.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/log.h"
#include "common/state.h"
#include "common/util_lib.h"
#include "printing/receipt_lines.h"
#include "printing/reception_ticket.h"
#include "receipt_bytes.h"
#include "startup/startup_settings.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

using namespace test::hex;

// Title line, rule under it and the number line of every ticket here.
const std::string kTicketHead = Cat({
    INIT,                                                                 //
    BIG, Sp(4), "5B20C1A220BCF620C1F5205D", Sp(5), NORM, CRLF, CRLF,      // "[ 접 수 증 ]" centred in 21
    kEqRule,                                                              //
    "20", BIG, Ascii("NO: 010-1234-5678"), NORM, CRLF,                    //
});

// Sets only the phone caption, the cart separator and the escape codes, so the number line of
// kTicketHead matches and every other section stays off.
TicketInput Plain() {
  TicketInput in;
  in.window.lblPhone0 = QStringLiteral("010-1234-5678");
  // Carts in the cases below are written with this separator; a different one would leave each
  // cart as one unsplit field.
  in.m_CartSep = QStringLiteral("◈");
  in.esc = test::EscPosCodes();
  return in;
}

// PrintTo makes gtest name a failing case by its what text instead of dumping the lambda and the
// bytes.
struct TicketCase {
  const char* what;
  std::function<void(TicketInput&)> setUp;
  std::string bytes;
  friend void PrintTo(const TicketCase& c, std::ostream* os) { *os << c.what; }
};

class TicketBytes : public testing::TestWithParam<TicketCase> {};

// Each case must build without faults and match its bytes exactly, so an extra blank or size code
// fails it.
TEST_P(TicketBytes, Exact) {
  TicketInput in = Plain();
  GetParam().setUp(in);
  const TicketText ticket = BuildReceptionTicket(in);
  EXPECT_TRUE(ticket.faults.empty());
  test::ExpectBytes(ticket.text, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TicketBytes,
    testing::Values(
        TicketCase{"empty cart: two rules and nothing between",
                   [](TicketInput&) {},
                   Cat({kTicketHead, kEqRule, kEnd})},
        TicketCase{"men and women apart, waiting time",
                   [](TicketInput& in) {
                     // Person type 1 reads its two counts from CMD3[5] and CMD3[8]. With opt합셕0
                     // false, the party line ends in the seating mark.
                     in.window.m_AskPartySize = true;
                     in.window.m_PersonTypes = 1;
                     in.window.CMD3[5] = QStringLiteral("3");
                     in.window.CMD3[8] = QStringLiteral("2");
                     in.window.opt합셕0 = false;
                     in.window.lbl예상대기시간0 = QStringLiteral("25");
                     in.m_PrintWaitTime = true;
                   },
                   Cat({kTicketHead,
                        "20", BIG, "B3B2C0DA2033B8ED2C20BFA9C0DA2032B8ED20C7D558", NORM, CRLF,  // 남자 3명, 여자 2명 합X
                        "20", BIG, "B4EBB1E2BDC3B0A33A20BEE0203235BAD0", NORM, CRLF,            // 대기시간: 약 25분
                        kEqRule, kEnd})},
        TicketCase{"double size: a 20-column name and an 18-column option wrap",
                   [](TicketInput& in) {
                     // In double size the item name breaks at 18 columns, and option lines at 18
                     // including their mark.
                     in.m_BigItems = true;
                     // Ten two-column syllables make a 20-column name, so nine go on the first
                     // line and one is left for the quantity line. The option of nine syllables is
                     // 18 columns and spills one syllable onto an indented line.
                     in.m_OrderCart = QStringLiteral("가나다라마바사아자차◈1◈2◈8000◈16000◈◈맵기◈아주아주아주매운맛◈0");
                   },
                   Cat({kTicketHead, kItemHeader,
                        BIG, "B0A1B3AAB4D9B6F3B8B6B9D9BBE7BEC6C0DA", NORM, CRLF,  // 가나다라마바사아자 (18)
                        BIG, "C2F7", Sp(16), Sp(2), "32", NORM, CRLF,             // 차 padded to 18, "  2"
                        BIG, "A2B9", "BEC6C1D6BEC6C1D6BEC6C1D6B8C5BFEE", NORM, CRLF,  // ▷아주아주아주매운
                        BIG, "2020A2B9", "B8C0", Sp(14), NORM, CRLF,                 //   ▷맛 padded to 16
                        kEqRule, kEnd})},
        TicketCase{"double height: a 40-column name wraps at 38, a 20-column option",
                   [](TicketInput& in) {
                     // Forty ASCII columns break after 38, leaving "cd", which is padded by 36 so
                     // the quantity lines up under its header.
                     in.m_OrderCart = QStringLiteral(
                         "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd◈1◈12◈100◈1200◈◈옵션◈가나다라마바사아자차◈0");
                   },
                   Cat({kTicketHead, kItemHeader,
                        TALL, Ascii("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ab"), NORM, CRLF,  // first 38
                        TALL, Ascii("cd"), Sp(36), Ascii("  12"), NORM, CRLF,                // quantity under 수량
                        TALL, "2020A2B9", "B0A1B3AAB4D9B6F3B8B6B9D9BBE7BEC6C0DAC2F7", Sp(16), NORM, CRLF,
                        kEqRule, kEnd})},
        TicketCase{"footer: two lines, the second 50 columns wide",
                   [](TicketInput& in) {
                     // The footer splits at CRLF and centres each line in 42 columns. The first
                     // line is 10 columns wide, leaving 32 blanks split 16 and 16. The 50-column
                     // line keeps 42 and centres the last 8 with 34 blanks split 17 and 17.
                     in.m_Footer = QStringLiteral("감사합니다\r\n") + QString(42, u'a') + QStringLiteral("bbbbbbbb");
                   },
                   Cat({kTicketHead, kEqRule,
                        Sp(16), "B0A8BBE7C7D5B4CFB4D9", Sp(16), CRLF,  // 감사합니다 centred in 42
                        Rep("61", 42), CRLF,                            // the first 42 columns
                        Sp(17), Rep("62", 8), Sp(17), CRLF,             // the last 8 between 17 and 17
                        kEnd})},
        TicketCase{"footer in double size: 11 blanks split 6 and 5, a 30-column line in two",
                   [](TicketInput& in) {
                     // In double size the width is 21. A 10-column line leaves 11 blanks, and the
                     // odd one goes to the left (6 and 5). Thirty columns split 21 and 9, and the
                     // 9 get 6 blanks on each side.
                     in.m_BigFooter = true;
                     in.m_Footer = QStringLiteral("어서오세요\r\n") + QString(21, u'x') + QString(9, u'y');
                   },
                   Cat({kTicketHead, kEqRule,
                        BIG, Sp(6), "BEEEBCADBFC0BCBCBFE4", Sp(5), NORM, CRLF,  // 어서오세요
                        BIG, Rep("78", 21), NORM, CRLF,                          //
                        BIG, Sp(6), Rep("79", 9), Sp(6), NORM, CRLF,             //
                        kEnd})}));

// counts lists only the CMD3 entries to set; party is the exact text PartyText must return.
struct PartyCase {
  bool ask;
  int types;
  std::vector<std::pair<int, const char*>> counts;  // CMD3 index, caption
  const char16_t* party;
};

// Type 0 prints a total from CMD3[2]. Type 1 prints men and women from 5 and 8, and type 2 adults
// and children from 11 and 14, each leaving out a zero count. Type 3, or a party size not asked,
// gives empty text.
TEST(TicketParty, TextByPersonTypes) {
  const std::vector<PartyCase> cases = {
      {true, 0, {{2, "0"}}, u"총인원: 0명"},  // the total is printed even when 0
      {true, 0, {{2, "12"}}, u"총인원: 12명"},
      {true, 1, {{5, "0"}, {8, "2"}}, u"여자 2명"},
      {true, 1, {{5, "3"}, {8, "2"}}, u"남자 3명, 여자 2명"},
      {true, 1, {{5, "0"}, {8, "0"}}, u""},
      {true, 2, {{11, "2"}, {14, "1"}}, u"성인 2명, 아동 1명"},
      {true, 2, {{11, "0"}, {14, "1"}}, u"아동 1명"},
      {true, 2, {{11, "x"}, {14, "0"}}, u""},  // an unreadable caption does not count
      {true, 3, {{2, "4"}}, u""},
      {false, 0, {{2, "4"}}, u""},
  };
  for (const PartyCase& c : cases) {
    ReceptionCaptions w;
    w.m_AskPartySize = c.ask;
    w.m_PersonTypes = c.types;
    // Only the listed indexes get captions; the others keep their default, so each row sees
    // nothing from the one before.
    for (const auto& [index, caption] : c.counts) w.CMD3[size_t(index)] = QString::fromUtf8(caption);
    EXPECT_EQ(PartyText(w), QString::fromUtf16(c.party)) << "types " << c.types;
  }
}

// An empty party text still prints its line. With opt합셕0 false the line holds only the seating
// mark; with it true there is nothing between the two size codes.
TEST(TicketParty, EmptyPartyLineHoldsOnlyTheSeatingMark) {
  TicketInput in = Plain();
  in.window.m_AskPartySize = true;
  in.window.m_PersonTypes = 1;
  in.window.opt합셕0 = false;
  test::ExpectBytes(BuildReceptionTicket(in).text,
                    Cat({kTicketHead, "20", BIG, "20C7D558", NORM, CRLF, kEqRule, kEnd}));  // " 합X"
  in.window.opt합셕0 = true;
  test::ExpectBytes(BuildReceptionTicket(in).text, Cat({kTicketHead, "20", BIG, NORM, CRLF, kEqRule, kEnd}));
}

// With m_AskPartySize left false, neither the count in CMD3[2] nor opt합셕0 false adds a line.
TEST(TicketParty, NotAskedPrintsNeitherPartyNorSeating) {
  TicketInput in = Plain();
  in.window.m_PersonTypes = 0;
  in.window.CMD3[2] = QStringLiteral("3");
  in.window.opt합셕0 = false;
  test::ExpectBytes(BuildReceptionTicket(in).text, Cat({kTicketHead, kEqRule, kEnd}));
}

// Parts with one field are skipped without a fault, yet the item header still prints for the
// non-empty cart.
TEST(TicketCart, ShortPartsSkippedAndMissingQuantityIsAFault) {
  TicketInput in = Plain();
  in.m_OrderCart = QStringLiteral("김밥◈◈X◈◈◈라면");  // one-field parts are skipped
  TicketText t = BuildReceptionTicket(in);
  EXPECT_TRUE(t.faults.empty());
  test::ExpectBytes(t.text, Cat({kTicketHead, kItemHeader, kEqRule, kEnd}));

  // Two fields are not skipped, and the missing quantity field gives exactly one fault.
  in.m_OrderCart = QStringLiteral("김밥◈1");
  t = BuildReceptionTicket(in);
  ASSERT_EQ(t.faults.size(), 1u);
}

// The builder as the main window calls it: queueing and the print log.
class TicketQueue : public test::KioskTest {
 protected:
  // Sets up the shared state as the program has it at start, so 접수증_만들기 reads its separator and
  // phone caption from G and window_.
  void SetUp() override {
    KioskTest::SetUp();
    BuildPrinterStrings();  // the strings the program starts with
    G.m_CartSep = QStringLiteral("◈");
    window_.lblPhone0 = QStringLiteral("010-1234-5678");
  }
  ReceptionCaptions window_;
};

// A named slot appends the ticket after what it already holds. The print log gets a banner with
// the slot name, the same ticket text and a closing CRLF.
TEST_F(TicketQueue, QueuesBehindWhatIsThereAndLogsTheSameText) {
  G.m_PrintSlotName[0] = QStringLiteral("카운터");
  G.m_PrintSlotData[0] = QStringLiteral("before");
  ASSERT_TRUE(접수증_만들기(window_));
  // Built from the same captions through FromShared, so any difference from what was queued shows
  // up here.
  const QString ticket = BuildReceptionTicket(TicketInput::FromShared(window_)).text;
  EXPECT_EQ(G.m_PrintSlotData[0], QStringLiteral("before") + ticket);
  EXPECT_EQ(LogText(QStringLiteral("_PRN")).mid(19),  // after "[yyMMdd-hhmmss.zzz]"
            QStringLiteral("========== 카운터 ==========\r\n") + ticket + QStringLiteral("\r\n"));
}

// With no slot name the call still succeeds, but nothing is queued and no print log file is
// written for today.
TEST_F(TicketQueue, SlotWithoutPrinterDropsTheTicket) {
  EXPECT_TRUE(접수증_만들기(window_));
  EXPECT_TRUE(G.m_PrintSlotData[0].isEmpty());
  EXPECT_TRUE(FileBytes(DailyLogName(clock_.now.date(), QStringLiteral("_PRN"))).isEmpty());
}

// A cart with a missing quantity makes the call fail, queue nothing and log the error with the
// function's name.
TEST_F(TicketQueue, MalformedCartIsReportedAndNothingQueued) {
  G.m_PrintSlotName[0] = QStringLiteral("카운터");
  G.m_OrderCart = QStringLiteral("김밥◈1");
  EXPECT_FALSE(접수증_만들기(window_));
  EXPECT_TRUE(G.m_PrintSlotData[0].isEmpty());
  EXPECT_TRUE(LogText().contains(QStringLiteral("e)frmMain->접수증_만들기[Erl:=")));

  G.m_ProgTest = true;  // the test switch goes on and queues
  EXPECT_TRUE(접수증_만들기(window_));
  EXPECT_TRUE(G.m_PrintSlotData[0].contains(QStringLiteral("김밥")));
}

}  // namespace
}  // namespace kiosk
