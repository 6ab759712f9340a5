// Pending: the transport of the store's web service.
#include "startup/login_request.h"

namespace kiosk {

void PostLogin(Steps&, LoginAttempt::Scheme scheme, const QString&, const QString&, LoginAttempt& out) {
  out = LoginAttempt{};
  out.scheme = scheme;
  out.transportFailed = true;
}
bool IsBlankReply(const QString& reply) {
  for (QChar c : reply)
    if (c != u' ') return false;
  return true;
}
QString HttpFallbackRefusal(const LoginAttempt&) { return QStringLiteral("pending"); }
std::optional<QString> ReplyTag(const QString&, const QString&) { return std::nullopt; }
void LoadCatalogue() {}
void ReadServerSwitches() {}

}  // namespace kiosk
