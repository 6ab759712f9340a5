/*
 * Holds the text waiting in each print slot in the shared state. QueuePrintText logs a text and
 * appends it, 출력데이터_초기화 empties every slot, and JoinSlotsOnSharedPorts merges slots that share a
 * port.
 */
#include "printing/print_slots.h"

#include "common/log.h"
#include "common/state.h"

namespace kiosk {

void 출력데이터_초기화() {
  for (QString& data : G.m_PrintSlotData) data.clear();
}

QString PrintLogEntry(const QString& printerName, const QString& text) {
  const QString bar(10, u'=');
  return bar + u' ' + printerName + u' ' + bar + QStringLiteral("\r\n") + text;
}

void QueuePrintText(int slot, const QString& text) {
  const size_t i = size_t(slot);
  WriteLog(PrintLogEntry(G.m_PrintSlotName.at(i), text), QStringLiteral("_PRN"));
  // at() throws std::out_of_range for a slot outside 0 to 3. Texts build up in a slot until it is
  // cleared.
  G.m_PrintSlotData.at(i) += text;
}

void JoinSlotsOnSharedPorts(std::array<QString, 4>& data, const std::array<QString, 4>& ports) {
  // The walk goes down from slot 3. With slots 0, 2 and 3 on one port, slot 2 first becomes 2+3,
  // then slot 0 becomes 0+2+3.
  for (int i = 3; i >= 1; --i) {
    if (data[size_t(i)].isEmpty()) continue;
    for (int j = i - 1; j >= 0; --j) {
      if (!data[size_t(j)].isEmpty() && ports[size_t(i)] == ports[size_t(j)]) {
        data[size_t(j)] += data[size_t(i)];
        data[size_t(i)].clear();
      }
    }
  }
}

}  // namespace kiosk
