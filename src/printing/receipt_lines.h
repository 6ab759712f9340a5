#pragma once
#include <QString>
#include <vector>

#include "printing/receipt_input.h"

namespace kiosk {

// Receipt layout shared by the ticket and the order sheets: 42 columns in
// normal size, 21 in double size.
inline constexpr int kReceiptColumns = 42;
inline constexpr int kBigColumns = 21;

QString CrLf();
// n copies of c followed by CR LF ("=" and "-" rules).
QString Rule(QChar c);
// "               상   품                수량": the item block's column header.
QString ItemColumnHeader();

// "총인원: 2명", "남자 3명, 여자 2명", ... or empty when the party size is not asked.
QString PartyText(const ReceptionCaptions& window);
// "" for the same table, " 합X" otherwise.
QString SeatingMark(const ReceptionCaptions& window);

// One item or option entry as both receipts print it, CR LF included.
QString ItemSegment(const QString& name, const QString& quantity, bool big, const PrinterCodes& esc);
QString OptionSegment(const QString& choice, bool big, const PrinterCodes& esc);

// The item and option segments of a whole cart, in cart order (the ticket's
// item block). A part of fewer than two fields is skipped; an item part
// without its quantity is a fault, recorded with erl, printed with an empty
// quantity.
QString CartSegments(const QString& cart, const QString& sep, bool big, const PrinterCodes& esc, int erl,
                     std::vector<BuildFault>& faults);

// The fault of a missing cart field.
BuildFault MissingField(int erl);

}  // namespace kiosk
