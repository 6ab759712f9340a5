#pragma once
#include <QString>
#include <optional>

#include "common/errors.h"
#include "common/http.h"

namespace kiosk {

// One request of the store login.
struct LoginAttempt {
  enum class Scheme { Https, Http };
  Scheme scheme = Scheme::Https;
  QString url, reply;
  // How the request ended beyond its text (the TLS check among others).
  HttpOutcome outcome;
};

// Steps 2 to 6 of the login command as numbered statements of s: base
// address of the scheme into m_BaseURL, the logins() request line, the
// request, the collapsed reply, the reply line.
void PostLogin(Steps& s, LoginAttempt::Scheme scheme, const QString& id, const QString& password, LoginAttempt& out);

// Empty once its blanks (U+0020) are removed at both ends.
bool IsBlankReply(const QString& reply);

// "" when the blank https reply may be retried over http; otherwise why not:
// the installation does not allow it, no http address is set, or the https
// request failed its certificate or TLS check (a verdict, not an outage).
QString HttpFallbackRefusal(const LoginAttempt& https);

// The value of a reply tag; nullopt when the tag is missing.
std::optional<QString> ReplyTag(const QString& reply, const QString& tag);

// The catalogue loaders of the login: categories, then the menus of "전체".
void LoadCatalogue();
// The web service's switches.
void ReadServerSwitches();

}  // namespace kiosk
