// Building the receipts of one reception, and the wire time of a ticket.
#include <benchmark/benchmark.h>

#include "common/state.h"
#include "platform/codepage.h"
#include "printing/order_sheet.h"
#include "printing/reception_ticket.h"
#include "reception/cart_format.h"
#include "startup/startup_settings.h"

namespace kiosk {
namespace {

// A window state with the party size asked, two person types, a phone and a waiting time, so the
// ticket builder has all of these to print.
ReceptionCaptions Window() {
  ReceptionCaptions w;
  w.m_AskPartySize = true;
  w.m_PersonTypes = 2;
  w.CMD3[11] = QStringLiteral("2");
  w.CMD3[14] = QStringLiteral("1");
  w.opt합셕0 = false;
  w.lblPhone0 = QStringLiteral("010-1**4-5678");
  w.lbl예상대기시간0 = QStringLiteral("25");
  return w;
}

// lines cart lines, each with two option groups of two choices.
QString Cart(int lines) {
  QStringList out;
  for (int i = 0; i < lines; ++i) {
    // Quantities cycle through 1, 2 and 3 by i % 3. Every line carries the same two option groups.
    CartItem item{QStringLiteral("차돌 된장찌개 정식 %1번").arg(i), 1 + i % 3, 9000,
                  {{QStringLiteral("맵기"), {{QStringLiteral("보통"), 0}, {QStringLiteral("아주 매운 맛으로 부탁해요"), 500}}},
                   {QStringLiteral("추가"), {{QStringLiteral("공기밥"), 1000}, {QStringLiteral("계란말이"), 3000}}}}};
    out << CartLineText(item);
  }
  return JoinCartLines(out);
}

MenuTable Catalogue(int lines) {
  MenuTable t;
  for (int i = 0; i < lines; ++i) {
    MenuRow row;
    row[메뉴열::title] = QStringLiteral("차돌 된장찌개 정식 %1번").arg(i);
    row[메뉴열::category] = QStringLiteral("식사");
    // Titles match Cart's exactly, so every line is found. Odd rows route to 주방 and even ones to
    // 바, which splits the lines between sheets 1 and 2.
    row[메뉴열::printtext] = i % 2 ? QStringLiteral("주방;;") : QStringLiteral("바;;");
    t.rows.push_back(row);
  }
  return t;
}

void BM_TicketAndSheets25Lines(benchmark::State& state) {
  BuildPrinterStrings();
  const MenuTable catalogue = Catalogue(25);
  TicketInput ticket;
  ticket.window = Window();
  ticket.m_PrintWaitTime = true;
  ticket.m_Footer = QStringLiteral("방문해 주셔서 감사합니다\r\n순서대로 호출해 드립니다");
  ticket.m_OrderCart = Cart(25);
  ticket.m_CartSep = QStringLiteral("◈");
  ticket.esc = PrinterCodes::FromShared();
  OrderSheetInput sheets;
  sheets.window = ticket.window;
  sheets.m_OrderCart = ticket.m_OrderCart;
  sheets.m_CartSep = ticket.m_CartSep;
  sheets.m_PrintSlotName = {QStringLiteral("카운터"), QStringLiteral("주방"), QStringLiteral("바"), QString()};
  sheets.esc = ticket.esc;
  sheets.menus = &catalogue;
  sheets.now = QDateTime(QDate(2024, 3, 5), QTime(12, 30));
  sheets.storedCounter = QStringLiteral("202403050041");
  // Both builders run in each iteration, and DoNotOptimize keeps their results live.
  for (auto _ : state) {
    const TicketText t = BuildReceptionTicket(ticket);
    const OrderSheets s = BuildOrderSheets(sheets);
    benchmark::DoNotOptimize(t.text.data());
    benchmark::DoNotOptimize(s.sheets[1].data());
  }
  const TicketText t = BuildReceptionTicket(ticket);
  const OrderSheets s = BuildOrderSheets(sheets);
  // Built once more outside the timed loop to report the code page bytes of the ticket and both
  // filled sheets.
  state.counters["bytes"] = double(ToAnsi(t.text).size() + ToAnsi(s.sheets[1]).size() + ToAnsi(s.sheets[2]).size());
}
BENCHMARK(BM_TicketAndSheets25Lines)->Unit(benchmark::kMicrosecond);

// A typical ticket: party, waiting time, three items with an option each and
// a two-line footer. 8N1 puts 10 bits on the line per byte.
void BM_TypicalTicketWireTime(benchmark::State& state) {
  BuildPrinterStrings();
  TicketInput ticket;
  ticket.window = Window();
  ticket.m_PrintWaitTime = true;
  ticket.m_Footer = QStringLiteral("방문해 주셔서 감사합니다\r\n순서대로 호출해 드립니다");
  ticket.m_CartSep = QStringLiteral("◈");
  ticket.esc = PrinterCodes::FromShared();
  ticket.m_OrderCart = JoinCartLines(
      {CartLineText({QStringLiteral("김치찌개"), 2, 8000, {{QStringLiteral("맵기"), {{QStringLiteral("보통"), 0}}}}}),
       CartLineText({QStringLiteral("제육볶음"), 1, 9000, {{QStringLiteral("추가"), {{QStringLiteral("공기밥"), 1000}}}}}),
       CartLineText({QStringLiteral("계란말이"), 1, 6000, {{QStringLiteral("소스"), {{QStringLiteral("케첩"), 0}}}}})});
  qsizetype bytes = 0;
  for (auto _ : state) {
    // Measures converted bytes rather than characters, since the wire carries code page 949 bytes.
    bytes = ToAnsi(BuildReceptionTicket(ticket).text).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(bytes);
  // At 9600 baud and 10 bits per byte, 960 bytes take 1000 ms.
  state.counters["wire_ms_9600"] = double(bytes) * 10.0 * 1000.0 / 9600.0;
}
BENCHMARK(BM_TypicalTicketWireTime)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kiosk

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
