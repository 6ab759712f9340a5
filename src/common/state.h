#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "common/util_lib.h"

namespace kiosk {

// The program-wide state: plain variables that every window and module reads
// and writes directly, all on the user-interface thread. Declaration order as
// the variables were first laid out; defaults are False, 0 and "".
struct SharedState {
  UtilLib m_Util, m_Util2;
  QString m_Version;
  bool m_ProgTest = false;
  bool m_DeveloperMode = false;
  QString m_SkinPath;
  QString m_MenuImagePath;
  QString m_AdminPIN;
  bool m_AdminOK = false;
  QString m_OrderCart;
  bool m_OrderSelected = false;
  QStringList m_Categories, m_DisplayMenus;
  std::array<QString, 4> m_PrintSlotName;
  std::array<QString, 4> m_PrintSlotPort;
  int32_t m_BaudRate = 0;
  std::array<QString, 4> m_PrintSlotData;
  bool m_PrintWaitTime = false;
  bool m_BigItems = false;
  bool m_BigFooter = false;
  QString m_Footer;
  bool m_Hide010 = false, m_AskTableShare = false, m_HoursGate = false, m_MaskPhone = false;
  bool m_BlinkButton = false;
  bool m_TableBSkip1 = false, m_DirectIn = false;
  bool m_HidePrices = false;
  QString m_EscInit, m_EscBig, m_EscTall, m_EscNormal, m_EscCut;
  int32_t m_TwipsPerPixelX = 0, m_TwipsPerPixelY = 0;
  int32_t m_TwipsPerPixelX2 = 0, m_TwipsPerPixelY2 = 0;
  bool m_UseLogo = false;
  bool m_UseDualMonitor = false;
  int32_t m_LeftC = 0, m_TopC = 0;
  int32_t m_LeftO = 0, m_TopO = 0;
  int32_t m_ScreenSize = 0;
  QString m_LoginID, m_LoginPassword;
  QString m_StoreName;
  QString m_StoreNo;
  QString m_Sep;
  QString m_CartSep;
  QString m_BaseURL;
  QString m_PrevWaitLoadReply, m_PrevHoursReply;
  // The last order-sheet counter value (date and number) handed out in this
  // run: the next number follows it where the configuration file refuses
  // the write.
  QString m_LastOrderCounter;
};

// The one instance.
extern SharedState G;

// Back to the program-start values (tests).
void ResetSharedState();

}  // namespace kiosk
