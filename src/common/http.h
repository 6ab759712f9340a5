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
  // Some attempt of the call, not only the last, failed at TLS; its message.
  bool tlsFailed = false;
  QString tlsDetail;
  // The last attempt's request reached an open connection (it may have been
  // received, whatever came back).
  bool requestLeft = false;
  // The call ran out of memory; with requestLeft false, nothing was sent.
  bool outOfMemory = false;
};

// When a failed attempt may be sent again.
enum class Resend {
  AfterTransportErrors,  // up to three attempts after any transport error
  OnlyUnsent,            // again only when the request never left (no connection)
};

// Posts body to address and returns the reply text whatever its status; ""
// when no attempt read a reply. Up to three attempts after transport errors,
// each logged to "_WinHttp"; a non-200 reply is logged once and returned.
// Blocks the calling thread. flag changes nothing. Never throws.
QString GetWinHttp(const QString& address, const FormBody& body, bool flag,
                   Resend resend = Resend::AfterTransportErrors);
// The same for a body text; the logged form masks it by MaskedBody(text).
QString GetWinHttp(const QString& address, const QString& body, bool flag);

// Replies larger than these are given up while they come in (a transport
// failure). A page: four times the menu catalogue of a store with 5,000
// menus with option groups (about 8 MB). A picture: several times a large
// photograph; the tiles and the logo are shown a few hundred pixels wide.
inline constexpr qsizetype kPageReplyCap = qsizetype(32) << 20;
inline constexpr qsizetype kPictureCap = qsizetype(8) << 20;

// The outcome of the last GetWinHttp call.
const HttpOutcome& LastHttpOutcome();
// Tls or Transport: the request never got a reply.
bool IsTransportFailure(const HttpOutcome& outcome);

// Whether the login may repeat its request over http after the https one
// gave a blank reply: only when install.ini allows it, names an http base,
// and no attempt of the https call failed at TLS (a certificate that does
// not verify is a verdict, not an outage).
bool HttpFallbackPermitted(const HttpOutcome& httpsOutcome);

// The time-outs of one attempt. The peer is given up once nothing has come
// from it or gone to it for silenceMs, in every phase: name, connection and
// TLS handshake (which must be done within silenceMs of the start), sending
// and receiving. A peer that trickles is stopped by the total.
struct HttpTimeouts {
  int silenceMs = 10000;
  int totalMs = 40000;
};
// Tests shorten them; a default-constructed value restores the 10 seconds.
void SetHttpTimeouts(const HttpTimeouts& timeouts);

// A plain GET (picture downloads): one attempt, no extra headers, the body
// as bytes. Explicit limits so a download never holds the window for ever.
struct HttpGetLimits {
  int silenceMs = 10000;  // as HttpTimeouts
  int totalMs = 60000;    // hard cap of the whole download
  qsizetype maxBytes = kPictureCap;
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
