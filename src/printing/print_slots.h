#pragma once
#include <QString>
#include <array>

namespace kiosk {

// The four print slots live in the shared state: m_PrintSlotName (printer
// name; slot 0 prints the ticket), m_PrintSlotPort ("COM" and a number) and
// m_PrintSlotData (text waiting to be sent).

// Empties the four waiting texts.
void 출력데이터_초기화();

// The print-log entry of a queued text: "========== name ==========" CR LF text.
QString PrintLogEntry(const QString& printerName, const QString& text);

// Writes the print-log entry under the slot's printer name (day file "_PRN")
// and appends text to the slot's waiting text.
void QueuePrintText(int slot, const QString& text);

// For every port, the texts of the slots on it end in the lowest slot that
// had a text, in slot order; the other slots on that port become empty. A
// slot with no text never receives one. Ports compare exactly.
void JoinSlotsOnSharedPorts(std::array<QString, 4>& data, const std::array<QString, 4>& ports);

}  // namespace kiosk
