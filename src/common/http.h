#pragma once
#include <QByteArray>
#include <QString>

#include "common/reply.h"

namespace kiosk {

// How the last request ended, beyond the text it returned.
enum class HttpFailure {
  None,       // a reply with status 200
  Tls,        // TLS handshake or certificate/host-name verification failed
  Transport,  // no reply: refused, unreachable, timed out, dropped, no address
  Status,     // a reply with a status other than 200
};

struct HttpOutcome {
  HttpFailure kind = HttpFailure::None;
  long status = 0;     // status of the reply that was read, 0 when none was
  QString statusText;  // its reason phrase
  int attempts = 0;
  QString detail;      // the transport's own message for the last failure
};

// Posts body to address and returns the reply text whatever its status; ""
// when no attempt read a reply. Up to three attempts after transport errors,
// each logged to "_WinHttp"; a non-200 reply is logged once and returned.
// Blocks the calling thread. flag changes nothing. Never throws.
QString GetWinHttp(const QString& address, const FormBody& body, bool flag);
// The same for a body text; the logged form masks it by MaskedBody(text).
QString GetWinHttp(const QString& address, const QString& body, bool flag);

// The outcome of the last GetWinHttp call.
const HttpOutcome& LastHttpOutcome();
// Tls or Transport: the request never got a reply.
bool IsTransportFailure(const HttpOutcome& outcome);

// Whether the login may repeat its request over http after the https one
// gave a blank reply: only when install.ini allows it, names an http base,
// and the https attempt did not fail at TLS (a certificate that does not
// verify is a verdict, not an outage).
bool HttpFallbackPermitted(const HttpOutcome& httpsOutcome);

// The four time-outs of one attempt. Receiving is an inactivity limit (less
// than 100 bytes/s over the receive time); the whole attempt is also capped
// at the sum of the four.
struct HttpTimeouts {
  int resolveMs = 10000;
  int connectMs = 10000;
  int sendMs = 10000;
  int receiveMs = 10000;
};
// Tests shorten them; a default-constructed value restores the 10 seconds.
void SetHttpTimeouts(const HttpTimeouts& timeouts);

// A plain GET (picture downloads): one attempt, no extra headers, the body
// as bytes. Explicit limits so a download never holds the window for ever.
struct HttpGetLimits {
  int connectMs = 10000;
  int stallMs = 10000;   // less than 100 bytes/s for this long gives up
  int totalMs = 60000;   // hard cap of the whole download
};
struct HttpGetResult {
  HttpFailure kind = HttpFailure::Transport;
  long status = 0;
  QByteArray body;
  QString detail;
  bool ok() const { return kind == HttpFailure::None; }
};
HttpGetResult HttpGet(const QString& url, const HttpGetLimits& limits = HttpGetLimits());

}  // namespace kiosk
