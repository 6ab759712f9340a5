#pragma once
#include <QByteArray>
#include <QString>

namespace kiosk::demo {

// A receipt printer's byte stream as a person reads it: code page 949
// decoded, CR LF as line ends, the ESC/POS commands of the kiosk shown as
// markers ("[큰 글씨]", "[보통 글씨]", "---- 자름 ----") or dropped (init).
QString ReadableReceipt(const QByteArray& bytes);

}  // namespace kiosk::demo
