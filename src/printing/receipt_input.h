#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace kiosk {

// What the ticket and the order sheets read of the main window, as it stands
// when the submit has been confirmed. The main window copies its captions and
// variables in; the builders read nothing else of it.
struct ReceptionCaptions {
  bool m_AskPartySize = false;       // party line printed
  int32_t m_PersonTypes = 0;         // 0 total, 1 men and women, 2 adults and children
  std::array<QString, 15> CMD3;      // captions of CMD3(0..14); the counts are 2, 5, 8, 11, 14
  bool opt합셕0 = true;               // opt합셕(0) selected: same table, no seating mark
  QString lblPhone0;                 // caption of lblPhone(0): the number as shown, masked or not
  QString lbl예상대기시간0;            // caption of lbl예상대기시간(0): expected minutes
};

// The ESC/POS command strings, one character per byte.
struct PrinterCodes {
  QString init, big, tall, normal, cut;
  // The shared m_EscInit, m_EscBig, m_EscTall, m_EscNormal, m_EscCut.
  static PrinterCodes FromShared();
};

// A statement of a builder that failed on a cart that does not follow the
// format; the build went on without it.
struct BuildFault {
  int erl = 0;
  int number = 0;
  QString description;
};

}  // namespace kiosk
