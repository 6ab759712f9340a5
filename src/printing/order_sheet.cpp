/*
 * Builds the kitchen order sheets from the cart. BuildOrderSheets works only on an
 * OrderSheetInput, which FromShared fills from the shared state and the window captions. It routes
 * each cart item and its options to the slots named by the item's menu print target. It then
 * numbers the order with NextOrderNumber and wraps each filled slot in a common header and tail.
 * 주문서_만들기 runs all of this in numbered steps: it reports the faults, logs unknown menus, stores
 * the counter and then queues the sheets.
 */
#include "printing/order_sheet.h"

#include <algorithm>

#include "common/errors.h"
#include "common/ini.h"
#include "common/log.h"
#include "common/misc.h"
#include "common/state.h"
#include "common/width.h"
#include "platform/clock.h"
#include "printing/print_slots.h"
#include "printing/receipt_lines.h"
#include "reception/cart_format.h"

namespace kiosk {
namespace {

// Error-line numbers of the order-sheet builder.
constexpr int kErlRows = 20;

QString OrderSheetHeader(const OrderSheetInput& in, const QString& number) {
  const PrinterCodes& esc = in.esc;
  const ReceptionCaptions& w = in.window;
  // Linux has no separate date-separator setting: "/" throughout.
  const QString date = in.now.toString(QStringLiteral("yy/MM/dd hh:mm")).replace(u'-', u'/');
  QString h = esc.init;
  // The title is printed in double size, centred on kBigColumns, and followed by a blank line.
  h += esc.big + CenterToWidth(QStringLiteral("[ 주 문 서 ]"), kBigColumns) + esc.normal + CrLf() + CrLf();
  h += esc.big + date + QStringLiteral("   ") + number + esc.normal + CrLf();
  h += Rule(u'=');
  h += QStringLiteral(" ") + esc.big + QStringLiteral("NO: ") + w.lblPhone0 + esc.normal + CrLf();
  // The party line is printed only when the window asked for the party size.
  if (w.m_AskPartySize) h += QStringLiteral(" ") + esc.big + PartyText(w) + SeatingMark(w) + esc.normal + CrLf();
  h += Rule(u'-') + ItemColumnHeader() + CrLf() + Rule(u'-');
  return h;
}

}  // namespace

QString QIB_메인메뉴_프린터(const MenuTable& table, const QString& menuName) {
  for (const MenuRow& row : table.rows) {
    // A row of this category is passed over even when its title matches, so a later row with the
    // same title can still be found.
    if (row[메뉴열::category] == u"분류없음") continue;
    if (row[메뉴열::title] == menuName) return row[메뉴열::printtext];
  }
  return {};
}

QString QIB_메인메뉴_프린터(const QString& menuName) { return QIB_메인메뉴_프린터(m_MenuTable, menuName); }

namespace {
int64_t NumberAfter(const QString& counter, const QDate& today) {
  // The first eight characters hold the day. Any other day, or no counter at all, starts again at
  // 1. A counter of today's date followed by 0042 gives 43.
  if (counter.isEmpty() || counter.left(8) != today.toString(QStringLiteral("yyyyMMdd"))) return 1;
  return int64_t(ToLong(counter.mid(8))) + 1;
}
}  // namespace

QString NextOrderNumber(const QString& stored, const QDate& today, const QString& handedOut) {
  int64_t n = NumberAfter(stored, today);
  // The larger of the two numbers wins, so a counter that was not saved still moves on within this
  // run.
  if (!handedOut.isEmpty()) n = std::max(n, NumberAfter(handedOut, today));
  // The number is padded to four digits: 43 becomes "0043", while 10000 keeps its five.
  const QString digits = QString::number(n < 0 ? -n : n).rightJustified(4, u'0');
  return n < 0 ? QStringLiteral("-") + digits : digits;
}

OrderSheetInput OrderSheetInput::FromShared(const ReceptionCaptions& window) {
  OrderSheetInput in;
  in.window = window;
  in.m_OrderCart = G.m_OrderCart;
  in.m_CartSep = G.m_CartSep;
  in.m_BigItems = G.m_BigItems;
  in.m_PrintSlotName = G.m_PrintSlotName;
  in.esc = PrinterCodes::FromShared();
  // The catalogue is pointed to, not copied, so it must outlive the input.
  in.menus = &m_MenuTable;
  in.now = CurrentClock().LocalNow();
  in.storedCounter = ReadSetting(QString::fromUtf16(키::접수증번호));
  in.handedOutCounter = G.m_LastOrderCounter;
  return in;
}

OrderSheets BuildOrderSheets(const OrderSheetInput& in) {
  OrderSheets out;
  if (in.m_OrderCart.isEmpty()) return out;

  std::array<QString, 4> bodies;
  QString target;  // printer of the last item row; its options follow it
  const auto route = [&](const QString& segment) {
    // Nothing is routed while no item has a known print target. This means an unknown menu's
    // options are dropped along with it.
    if (target.isEmpty()) return;
    // Every slot whose name equals the target receives the segment, so two slots with the same
    // name both get it.
    for (size_t slot = 0; slot < 4; ++slot)
      if (target == in.m_PrintSlotName[slot]) bodies[slot] += segment;
  };
  for (const QString& line : CartLines(in.m_OrderCart, in.m_CartSep)) {
    const QStringList parts = CartParts(line, in.m_CartSep);
    for (qsizetype p = 0; p < parts.size(); ++p) {
      const QStringList f = CartFields(parts[p], in.m_CartSep);
      // A part with fewer than two fields is skipped whole.
      if (f.size() < 2) continue;
      if (p == 0) {
        // A missing quantity is recorded as a fault, but the line is still routed, with the empty
        // quantity that f.value gives.
        if (f.size() <= 카트열::Quantity) out.faults.push_back(MissingField(kErlRows));
        const QString& name = f[카트열::ItemName];
        const QString printText = in.menus ? QIB_메인메뉴_프린터(*in.menus, name) : QString();
        if (printText.isEmpty()) out.unknownMenus << name;
        // Only the printer name before the first ';' decides which slots get the line.
        target = printText.section(u';', 0, 0);
        route(ItemSegment(name, f.value(카트열::Quantity), in.m_BigItems, in.esc));
        continue;
      }
      // Option fields 1, 3, 5 and so on are printed; field 0 and the even fields after it are not.
      for (qsizetype k = 1; k < f.size(); k += 2) route(OptionSegment(f[k], in.m_BigItems, in.esc));
    }
  }

  // Any non-empty cart advances the counter, even when no line reached a sheet.
  out.counterAdvanced = true;
  out.number = NextOrderNumber(in.storedCounter, in.now.date(), in.handedOutCounter);
  out.counterValue = in.now.toString(QStringLiteral("yyyyMMdd")) + out.number;
  const QString header = OrderSheetHeader(in, out.number);
  // The tail is a rule, four line ends before the cut and then the cut code.
  const QString tail = Rule(u'=') + CrLf().repeated(4) + in.esc.cut;
  for (size_t slot = 0; slot < 4; ++slot)
    if (!bodies[slot].isEmpty()) out.sheets[slot] = header + bodies[slot] + tail;
  return out;
}

bool 주문서_만들기(const ReceptionCaptions& window) {
  Steps s(QStringLiteral("frmMain"), QStringLiteral("주문서_만들기"), ErrorPolicy::Sink());
  OrderSheets sheets;
  s(10, [&] { sheets = BuildOrderSheets(OrderSheetInput::FromShared(window)); });
  // Each fault is raised in a step of its own, under its own error-line number.
  for (const BuildFault& f : sheets.faults) s(f.erl, [&] { Raise(f.number, f.description); });
  s(30, [&] {
    // Such a line is left off every sheet; the rest of the order still prints.
    for (const QString& name : sheets.unknownMenus)
      WriteLog(QStringLiteral("frmMain→주문서_만들기 메뉴 없음: ") + name + QStringLiteral(" ... 주문서 제외"));
  });
  s(60, [&] {
    if (!sheets.counterAdvanced) return;
    // The counter is kept in the shared state as well. FromShared hands it back as
    // handedOutCounter, so the next number moves on even where the setting is not written.
    G.m_LastOrderCounter = sheets.counterValue;
    WriteSetting(QString::fromUtf16(키::접수증번호), sheets.counterValue);
  });
  // The sheets are queued only after the counter is stored, and in slot order.
  s(90, [&] {
    for (int slot = 0; slot < 4; ++slot)
      if (!sheets.sheets[size_t(slot)].isEmpty()) QueuePrintText(slot, sheets.sheets[size_t(slot)]);
  });
  return s.ok();
}

}  // namespace kiosk
