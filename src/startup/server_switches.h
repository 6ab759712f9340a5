#pragma once

namespace kiosk {

// Reads the six server switches from "/program/waitloading.php" into
// m_Hide010, m_AskTableShare, m_HoursGate, m_MaskPhone, m_TableBSkip1 and
// m_DirectIn; a tag missing from the reply keeps its switch. True when it
// ran to its end (also after a transport failure).
bool 설정_읽기2();

}  // namespace kiosk
