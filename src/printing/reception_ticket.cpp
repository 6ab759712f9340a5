/*
 * Builds the reception ticket for print slot 0 and queues it. TicketInput gathers the window's
 * captions together with the print settings, cart and printer codes of the shared state.
 * BuildReceptionTicket turns that input into the exact printer text and collects cart-format
 * faults instead of raising them. 접수증_만들기 runs the build, raises each collected fault as a step of
 * its own under that fault's error line, and then queues the text when slot 0 has a printer name.
 */
#include "printing/reception_ticket.h"

#include "common/errors.h"
#include "common/state.h"
#include "common/util_lib.h"
#include "common/width.h"
#include "printing/print_slots.h"
#include "printing/receipt_lines.h"

namespace kiosk {
namespace {

// Error-line numbers of the ticket builder.
constexpr int kErlItems = 70;

QString FooterLines(const QString& footer, bool big, const PrinterCodes& esc) {
  // The width is 21 columns in double size and 42 otherwise; every footer line is centred in it.
  const int w = big ? kBigColumns : kReceiptColumns;
  const auto line = [&](const QString& text) {
    return big ? esc.big + CenterToWidth(text, w) + esc.normal + CrLf() : CenterToWidth(text, w) + CrLf();
  };
  QString out;
  for (const QString& text : footer.split(CrLf())) {
    // A line wider than the paper is split by display width and each piece is centred. When
    // SplitByWidth gives no pieces, that line prints nothing.
    if (UtilLib::AnsiByteWidth(text) > w) {
      for (const QString& piece : SplitByWidth(text, w).value_or(QStringList{})) out += line(piece);
    } else {
      out += line(text);
    }
  }
  return out;
}

}  // namespace

TicketInput TicketInput::FromShared(const ReceptionCaptions& window) {
  TicketInput in;
  in.window = window;
  in.m_PrintWaitTime = G.m_PrintWaitTime;
  in.m_BigItems = G.m_BigItems;
  in.m_BigFooter = G.m_BigFooter;
  in.m_Footer = G.m_Footer;
  in.m_OrderCart = G.m_OrderCart;
  in.m_CartSep = G.m_CartSep;
  in.esc = PrinterCodes::FromShared();
  return in;
}

TicketText BuildReceptionTicket(const TicketInput& in) {
  const PrinterCodes& esc = in.esc;
  const ReceptionCaptions& w = in.window;
  TicketText out;
  QString& t = out.text;
  t += esc.init;
  t += esc.big + CenterToWidth(QStringLiteral("[ 접 수 증 ]"), kBigColumns) + esc.normal + CrLf() + CrLf();
  t += Rule(u'=');
  t += QStringLiteral(" ") + esc.big + QStringLiteral("NO: ") + w.lblPhone0 + esc.normal + CrLf();
  if (w.m_AskPartySize) t += QStringLiteral(" ") + esc.big + PartyText(w) + SeatingMark(w) + esc.normal + CrLf();
  if (in.m_PrintWaitTime) {
    t += QStringLiteral(" ") + esc.big + QStringLiteral("대기시간: 약 ") + w.lbl예상대기시간0 + QStringLiteral("분") +
         esc.normal + CrLf();
  }
  // The item block, with its header rules, appears only when the guest has a cart.
  if (!in.m_OrderCart.isEmpty()) {
    t += Rule(u'-') + ItemColumnHeader() + CrLf() + Rule(u'-');
    // Faults are only collected here, tagged with kErlItems, so the build itself always completes.
    t += CartSegments(in.m_OrderCart, in.m_CartSep, in.m_BigItems, esc, kErlItems, out.faults);
  }
  t += Rule(u'=');
  if (!in.m_Footer.isEmpty()) t += FooterLines(in.m_Footer, in.m_BigFooter, esc);
  // Four blank lines feed the last text past the cutter before the cut code.
  t += CrLf().repeated(4) + esc.cut;
  return out;
}

bool 접수증_만들기(const ReceptionCaptions& window) {
  Steps s(QStringLiteral("frmMain"), QStringLiteral("접수증_만들기"), ErrorPolicy::Sink());
  TicketText ticket;
  s(10, [&] { ticket = BuildReceptionTicket(TicketInput::FromShared(window)); });
  // Each fault is raised inside its own step, so each one is reported under its own error line
  // before the queue step runs.
  for (const BuildFault& f : ticket.faults) s(f.erl, [&] { Raise(f.number, f.description); });
  s(90, [&] {
    // An empty slot-0 printer name means nothing is queued.
    if (!G.m_PrintSlotName[0].isEmpty()) QueuePrintText(0, ticket.text);
  });
  return s.ok();
}

}  // namespace kiosk
