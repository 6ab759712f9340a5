#include "common/http.h"

#include <curl/curl.h>

#include <QFile>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <mutex>

#include "common/errors.h"
#include "common/installation.h"
#include "common/log.h"
#include "common/misc.h"
#include "platform/codepage.h"

namespace kiosk {
namespace {

const QString kLog = QStringLiteral("_WinHttp");

HttpTimeouts g_timeouts;
HttpOutcome g_last;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Curl = std::unique_ptr<CURL, CurlDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct Received {
  QByteArray body;
  QString reason;  // reason phrase of the last status line
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  static_cast<Received*>(user)->body.append(data, qsizetype(size * count));
  return size * count;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
  if (line.startsWith("HTTP/")) {
    // "HTTP/1.1 500 Internal Server Error": the words after the code.
    const qsizetype first = line.indexOf(' ');
    const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
    static_cast<Received*>(user)->reason =
        second < 0 ? QString() : QString::fromLatin1(line.mid(second + 1));
  }
  return size * count;
}

bool IsTlsError(CURLcode code) {
  switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CLIENTCERT:
      return true;
    default:
      return false;
  }
}

// Only http and https addresses with a host are sent anywhere.
bool HasServerAddress(const QString& address) {
  const QUrl url(address);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == u"https" || scheme == u"http") && !url.host().isEmpty();
}

// Settings common to every request: certificates always verified (system
// store plus the installation's CA file), no proxy, http(s) only, no
// signals (the calling thread is the user-interface thread).
void CommonOptions(CURL* c, const ServerSettings& server, char* errors, Received& received) {
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!server.caFile.isEmpty()) {
    // Replaces only the bundle file; the system's certificate folder stays.
    curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(server.caFile).constData());
  }
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &received);
}

QByteArray Encode(const QString& text, WireCharset charset) {
  return charset == WireCharset::Cp949 ? ToAnsi(text) : text.toUtf8();
}

QString Decode(const QByteArray& bytes, WireCharset charset) {
  return charset == WireCharset::Cp949 ? FromAnsi(bytes) : QString::fromUtf8(bytes);
}

QString Describe(CURLcode code, const char* errors) {
  QString text = QString::fromUtf8(curl_easy_strerror(code));
  if (errors[0] != '\0') text += QStringLiteral(": ") + QString::fromUtf8(errors);
  return text;
}

QString PostWithAttempts(const QString& address, const QString& body, const QString& loggedBody) {
  g_last = HttpOutcome{};
  if (!HasServerAddress(address)) {
    g_last.kind = HttpFailure::Transport;
    g_last.detail = QStringLiteral("no server address");
    WriteLogSafe(QStringLiteral("GetWinHttp ... 웹 서비스 주소가 없습니다 (install.ini [Server] BaseUrl 또는 "
                                "HttpBaseUrl): ") + address);
    return {};
  }
  InitCurlOnce();
  const ServerSettings server = ReadServerSettings();
  const QByteArray url = address.toUtf8();
  const QByteArray payload = Encode(body, server.charset);
  const HttpTimeouts t = g_timeouts;
  QString result;
  int attempts = 0;
  for (;;) {
    const int32_t start = TickCount();
    auto elapsed = [&] { return QString::number(TickDiff(TickCount(), start)); };
    int erl = 2;
    CURLcode code = CURLE_OK;
    char errors[CURL_ERROR_SIZE] = {};
    Received received;
    ++g_last.attempts;
    Curl curl(curl_easy_init());
    if (curl) {
      erl = 3;
      CURL* c = curl.get();
      CommonOptions(c, server, errors, received);
      curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(t.resolveMs) + t.connectMs);
      curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 100L);
      curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(std::max(1, (t.receiveMs + 999) / 1000)));
      curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(t.resolveMs) + t.connectMs + t.sendMs + t.receiveMs);
      erl = 4;
      curl_easy_setopt(c, CURLOPT_URL, url.constData());
      curl_easy_setopt(c, CURLOPT_POST, 1L);
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, payload.constData());
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(payload.size()));
      // "Expect:" keeps libcurl from waiting for a 100-continue on long bodies.
      curl_slist* list = nullptr;
      for (const char* h : {"Content-Type: application/x-www-form-urlencoded", "User-Agent: Firefox 3.6.4",
                            "Expect:"})
        if (curl_slist* grown = curl_slist_append(list, h)) list = grown;
      const Slist headers(list);
      curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
      code = curl_easy_perform(c);
      if (code == CURLE_OK) {
        result = Decode(received.body, server.charset);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        g_last.status = status;
        g_last.statusText = received.reason;
        g_last.kind = status == 200 ? HttpFailure::None : HttpFailure::Status;
        if (status == 200) return result;
        WriteLogSafe(QStringLiteral("GetWinHttp ... <실패> (") + QString::number(status) + QStringLiteral("): ") +
                         elapsed() + QStringLiteral("ms 걸림. (") + received.reason + QStringLiteral(")\r\n") +
                         address + u'?' + loggedBody,
                     kLog);
        return result;
      }
    } else {
      code = CURLE_FAILED_INIT;
    }
    g_last.kind = IsTlsError(code) ? HttpFailure::Tls : HttpFailure::Transport;
    g_last.detail = Describe(code, errors);
    WriteLogSafe(ErrorLine(QStringLiteral("lib_misc"), QStringLiteral("GetWinHttp"), erl, int(code), g_last.detail),
                 kLog);
    WriteLogSafe(QStringLiteral("GetWinHttp ... <실패2>: ") + elapsed() + QStringLiteral("ms 걸림. ") + address +
                     u'?' + loggedBody,
                 kLog);
    if (++attempts < 3) {
      WriteLogSafe(QStringLiteral("GetWinHttp ... 재시도"), kLog);
      continue;
    }
    return result;
  }
}

}  // namespace

QString GetWinHttp(const QString& address, const FormBody& body, bool) {
  try {
    return PostWithAttempts(address, body.Text(), body.Masked());
  } catch (...) {
    g_last.kind = HttpFailure::Transport;
    return {};
  }
}

QString GetWinHttp(const QString& address, const QString& body, bool) {
  try {
    return PostWithAttempts(address, body, MaskedBody(body));
  } catch (...) {
    g_last.kind = HttpFailure::Transport;
    return {};
  }
}

const HttpOutcome& LastHttpOutcome() { return g_last; }

bool IsTransportFailure(const HttpOutcome& outcome) {
  return outcome.kind == HttpFailure::Tls || outcome.kind == HttpFailure::Transport;
}

bool HttpFallbackPermitted(const HttpOutcome& httpsOutcome) {
  if (httpsOutcome.kind == HttpFailure::Tls) return false;
  const ServerSettings server = ReadServerSettings();
  return server.allowHttpFallback && !server.httpBase.isEmpty();
}

void SetHttpTimeouts(const HttpTimeouts& timeouts) { g_timeouts = timeouts; }

HttpGetResult HttpGet(const QString& url, const HttpGetLimits& limits) {
  HttpGetResult r;
  try {
    if (!HasServerAddress(url)) {
      r.detail = QStringLiteral("no server address");
      return r;
    }
    InitCurlOnce();
    const ServerSettings server = ReadServerSettings();
    Curl curl(curl_easy_init());
    if (!curl) {
      r.detail = QStringLiteral("curl_easy_init failed");
      return r;
    }
    CURL* c = curl.get();
    char errors[CURL_ERROR_SIZE] = {};
    Received received;
    CommonOptions(c, server, errors, received);
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectMs));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 100L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(std::max(1, (limits.stallMs + 999) / 1000)));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(limits.totalMs));
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
      r.kind = IsTlsError(code) ? HttpFailure::Tls : HttpFailure::Transport;
      r.detail = Describe(code, errors);
      return r;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    r.body = std::move(received.body);
    r.kind = r.status == 200 ? HttpFailure::None : HttpFailure::Status;
    r.detail = received.reason;
  } catch (...) {
    r.kind = HttpFailure::Transport;
  }
  return r;
}

}  // namespace kiosk
