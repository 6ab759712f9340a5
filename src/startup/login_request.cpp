/*
 * Sends the store login and judges its reply. PostLogin resets out, puts the https or http base
 * address into the shared m_BaseURL according to scheme, posts the typed ID and password to the
 * logins page, and keeps the collapsed reply and the transport outcome. Each of these stages is a
 * numbered step of the caller's s. HttpFallbackRefusal reads that outcome, and the other functions
 * pass straight to the reply, catalogue and switch readers.
 */
#include "startup/login_request.h"

#include "common/installation.h"
#include "common/log.h"
#include "common/reply.h"
#include "common/state.h"
#include "common/store_pages.h"
#include "menu/menu_loader.h"
#include "startup/server_switches.h"

namespace kiosk {

void PostLogin(Steps& s, LoginAttempt::Scheme scheme, const QString& id, const QString& password, LoginAttempt& out) {
  // Resetting first means that a failed step leaves empty fields rather than the fields of an
  // earlier attempt.
  out = LoginAttempt{};
  out.scheme = scheme;
  const QString log = QStringLiteral("_WinHttp");
  // The typed values go into the body; the login values are set only after success.
  const FormBody body(id, password);
  s(2, [&] {
    const ServerSettings server = ReadServerSettings();
    G.m_BaseURL = scheme == LoginAttempt::Scheme::Https ? server.httpsBase : server.httpBase;
    out.url = G.m_BaseURL + QString::fromUtf16(페이지::logins);
  });
  s(3, [&] { WriteLog(QStringLiteral("logins() ... ") + out.url + u'?' + body.Masked(), log); });
  s(4, [&] {
    out.reply = GetWinHttp(out.url, body, true);
    out.outcome = LastHttpOutcome();
  });
  s(5, [&] { out.reply = CollapseBreaks(out.reply); });
  s(6, [&] { WriteLog(QStringLiteral("logins() ... ResponseStr:\r\n") + out.reply, log); });
}

bool IsBlankReply(const QString& reply) {
  for (const QChar c : reply)
    if (c != u' ') return false;
  return true;
}

QString HttpFallbackRefusal(const LoginAttempt& https) {
  if (HttpFallbackPermitted(https.outcome)) return {};
  // A certificate or TLS failure is reported before any setting is checked. The detail comes from
  // tlsDetail when tlsFailed is set, and otherwise from the outcome's own detail.
  if (https.outcome.tlsFailed || https.outcome.kind == HttpFailure::Tls) {
    const QString detail = https.outcome.tlsFailed ? https.outcome.tlsDetail : https.outcome.detail;
    return QStringLiteral("http 재시도 안 함: 인증서 확인 실패 (") + detail + u')';
  }
  if (!ReadServerSettings().allowHttpFallback)
    return QStringLiteral("http 재시도 안 함: AllowHttpFallback 꺼짐");
  return QStringLiteral("http 재시도 안 함: HttpBaseUrl 없음");
}

std::optional<QString> ReplyTag(const QString& reply, const QString& tag) { return TagReply(reply, tag); }

void LoadCatalogue() {
  Read_대분류_전체();
  Read_메뉴(QStringLiteral("전체"));
}

void ReadServerSwitches() { 설정_읽기2(); }

}  // namespace kiosk
