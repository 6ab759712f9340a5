/*
 * Fetches the waitloading page with the stored login as numbered steps, then sets the switches in
 * G from the tags of the reply.
 */
#include "startup/server_switches.h"

#include <optional>

#include "common/errors.h"
#include "common/http.h"
#include "common/log.h"
#include "common/reply.h"
#include "common/state.h"
#include "common/store_pages.h"

namespace kiosk {

bool 설정_읽기2() {
  Steps s(QStringLiteral("StartUp"), QStringLiteral("설정_읽기2"), ErrorPolicy::Sink());
  const QString log = QStringLiteral("_WinHttp_1");
  QString address, reply;
  // Held in an optional so that it is built inside step 1, where a failure is handled by s like
  // that of any step.
  std::optional<FormBody> body;
  s(1, [&] {
    address = G.m_BaseURL + QString::fromUtf16(페이지::waitloading);
    body.emplace(G.m_LoginID, G.m_LoginPassword);
  });
  s(2, [&] { WriteLog(QStringLiteral("WaitLoad(2) ... ") + address + u'?' + body.value().Masked(), log); });
  s(3, [&] { reply = GetWinHttp(address, body.value(), true); });
  s(4, [&] { reply = CollapseBreaks(reply); });
  s(5, [&] { WriteLog(QStringLiteral("WaitLoad(2) ... ResponseStr:\r\n") + reply, log); });
  if (!s.ok()) return false;

  // From here nothing is reported: a missing tag keeps its switch.
  try {
    if (auto v = TagReply(reply, u"WaitApp_010hide")) G.m_Hide010 = *v != u"N";
    if (auto v = TagReply(reply, u"WaitTableCountYN")) G.m_AskTableShare = *v == u"Y";
    if (auto v = TagReply(reply, u"WaitYN")) G.m_HoursGate = *v != u"N";
    if (auto v = TagReply(reply, u"WaitMaskingYN")) G.m_MaskPhone = *v != u"Y";
    if (auto v = TagReply(reply, u"WaitTableBSkip1")) G.m_TableBSkip1 = *v == u"Y";
    if (auto v = TagReply(reply, u"WaitDirectin")) G.m_DirectIn = *v == u"Y";
  } catch (...) {
  }
  return true;
}

}  // namespace kiosk
