/*
 * Sends the waiting slot texts to their serial printers. 출력데이터_출력 first joins slots that share a
 * port, then passes each slot that has a text to SendSlot in slot order, pausing between them.
 * Each slot runs in its own numbered step, so an error on one slot still lets the rest go.
 * SendSlot opens the port, writes the text in converted chunks and polls, within a time limit,
 * until the driver's output queue is empty.
 */
#include "printing/print_sender.h"

#include <optional>

#include "common/errors.h"
#include "common/log.h"
#include "common/misc.h"
#include "common/state.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/message_box.h"
#include "platform/serial_port.h"
#include "printing/print_slots.h"

namespace kiosk {
namespace {

QString CannotOpenMessage(const QString& port, int32_t baud) {
  return QStringLiteral("포트를 열 수 없습니다!\r\n\r\n( ") + port + QStringLiteral(", ") + QString::number(baud) +
         QStringLiteral(" )");
}

// Milliseconds that bytes take on the line: 10 bits each (start, 8 data, stop).
uint64_t WireMs(qsizetype bytes, int32_t baud) {
  // At 9600 baud, 3500 bytes take 3500 * 10 * 1000 / 9600 = 3645 ms. A baud of 0 or less gives 0.
  return baud > 0 ? uint64_t(bytes) * 10u * 1000u / uint64_t(baud) : 0;
}

void SendSlot(size_t slot, const PrintWait& wait) {
  const QString& port = G.m_PrintSlotPort[slot];
  const int32_t baud = G.m_BaudRate;
  SerialPort serial;  // closed when this returns or throws
  const std::optional<QString> device = SerialDeviceForPort(port);
  // A port that cannot be named or opened is reported to the log and a message box. It is not
  // counted as an error of the step.
  if (!device || !serial.Open(*device, baud)) {
    const QString message = CannotOpenMessage(port, baud);
    WriteLog(message);
    MessageBoxes().Critical(message, nullptr);
    return;
  }
  const QString& text = G.m_PrintSlotData[slot];
  for (qsizetype at = 0; at < text.size(); at += kPrintChunkChars) {
    const QByteArray bytes = ToAnsi(text.mid(at, kPrintChunkChars));
    serial.Output(bytes);
    // A line that never drains must not hold the kiosk for good.
    const uint64_t start = CurrentClock().Milliseconds();
    // The limit grows with the wire time: 3500 bytes at 9600 baud allow 5000 + 2 * 3645 = 12290
    // ms. Past it, an error is raised for this slot.
    const uint64_t limit = 5000 + 2 * WireMs(bytes.size(), baud);
    for (;;) {
      // The wait comes before each poll, so every chunk takes at least one poll interval.
      wait(kPrintPollMs);
      if (serial.OutBufferCount() == 0) break;
      if (CurrentClock().Milliseconds() - start > limit)
        Raise(eno::PathFileAccess, QStringLiteral("출력 버퍼가 비지 않습니다: ") + port);
    }
  }
  serial.Drain();
}

}  // namespace

bool 출력데이터_출력(const PrintWait& wait) {
  // An error on one printer must not cost the others their texts.
  Steps s(QStringLiteral("frmMain"), QStringLiteral("출력데이터_출력"),
          ErrorPolicy{ErrorPolicy::To::Sink, {}, ErrorPolicy::Then::Continue});
  // Slots are joined first, so each port is opened once and gets its texts in slot order.
  s(1, [&] { JoinSlotsOnSharedPorts(G.m_PrintSlotData, G.m_PrintSlotPort); });
  bool served = false;
  for (size_t slot = 0; slot < 4; ++slot) {
    if (G.m_PrintSlotData[slot].isEmpty()) continue;
    // The pause falls only between slots that are served, never before the first one.
    if (served) wait(kPrintPauseMs);
    served = true;
    // The step number is 10 plus the slot, so a report names the slot.
    s(10 + int(slot), [&] { SendSlot(slot, wait); });
  }
  return !s.failed();
}

bool 출력데이터_출력() {
  return 출력데이터_출력([](int64_t ms) { WaitMs(ms); });
}

}  // namespace kiosk
