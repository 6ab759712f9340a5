#pragma once
#include <QString>

#include "reception/cart_format.h"

namespace kiosk {

// The order text of the registration request, one block per cart line:
//
//   <menuliner>
//   <mnuname>name ( x1 )</mnuname>  <mnucount>n</mnucount>  <mnuprice>amount</mnuprice>
//   per option part: <menubrr> <field>title</field>
//                    { <submenu>choice</submenu> <subprice>+1,000원</subprice> } </menubrr>
//   </menuliner>
//
// every line ended by CR LF. Values are inserted as they stand (the transport
// escaping comes later). The empty cart, and a cart that does not follow the
// format (an item part of fewer than five fields, an option without its
// price, an empty part), give the empty text.
QString XML_Order(const QString& cart, const QString& sep = QString::fromUtf16(kCartSep));

// An integer text in "#,##0" form ("1000" -> "1,000"); a text that is not a
// whole number stands as it is.
QString GroupThousands(const QString& number);

}  // namespace kiosk
