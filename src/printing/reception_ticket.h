#pragma once
#include <QString>
#include <vector>

#include "printing/receipt_input.h"

namespace kiosk {

// Everything the reception ticket is made of.
struct TicketInput {
  ReceptionCaptions window;
  bool m_PrintWaitTime = false;  // waiting-time line
  bool m_BigItems = false;       // items and options in double size
  bool m_BigFooter = false;      // footer in double size
  QString m_Footer;              // footer lines joined by CR LF
  QString m_OrderCart;           // the guest's cart
  QString m_CartSep;             // the cart's field separator
  PrinterCodes esc;

  // The window's captions with the print settings, cart and codes of the
  // shared state.
  static TicketInput FromShared(const ReceptionCaptions& window);
};

struct TicketText {
  QString text;                    // the ticket, printer commands included
  std::vector<BuildFault> faults;  // cart parts that did not follow the format
};

// The ticket for slot 0, exactly as it goes to the printer.
TicketText BuildReceptionTicket(const TicketInput& input);

// Builds the ticket from the window's captions and the shared state and, when
// slot 0 has a printer, logs it to the print log and queues it on slot 0.
// A cart fault is reported (frmMain->접수증_만들기) and, outside "-progtest",
// nothing is queued and the result is false.
bool 접수증_만들기(const ReceptionCaptions& window);

}  // namespace kiosk
