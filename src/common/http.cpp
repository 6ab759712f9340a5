#include "common/http.h"

#include <curl/curl.h>

#include <QFile>
#include <QUrl>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>

#include "common/errors.h"
#include "common/installation.h"
#include "common/log.h"
#include "common/misc.h"
#include "platform/codepage.h"
#include "platform/file_replace.h"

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

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Received {
  QByteArray body;
  QString reason;      // reason phrase of the last status line
  QByteArray charset;  // first charset named by that status's Content-Type headers, "" when none
  bool inHead = false;  // between a status line and the blank line ending its headers
  qsizetype maxBytes = kPageReplyCap;
  bool tooLarge = false;
  int64_t lastActivity = 0;  // NowMs() of the last byte that came in
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& r = *static_cast<Received*>(user);
  const size_t n = size * count;
  r.lastActivity = NowMs();
  // Given up as it comes in: a runaway reply never fills the memory.
  if (qsizetype(n) > r.maxBytes - r.body.size()) {
    r.tooLarge = true;
    return 0;
  }
  r.body.append(data, qsizetype(n));
  return n;
}

// The charset parameter of a Content-Type value, lower case, unquoted and
// without blanks around it, "" when none.
QByteArray CharsetParameter(const QByteArray& value) {
  for (const QByteArray& part : value.split(';')) {
    const QByteArray p = part.trimmed().toLower();
    if (!p.startsWith("charset")) continue;
    const QByteArray rest = p.mid(7).trimmed();
    if (!rest.startsWith('=')) continue;
    QByteArray v = rest.mid(1).trimmed();
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2).trimmed();
    return v;
  }
  return {};
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& r = *static_cast<Received*>(user);
  r.lastActivity = NowMs();
  const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
  // libcurl takes a line that starts "HTTP/" in any case for a status line.
  if (qstrnicmp(line.constData(), "HTTP/", 5) == 0) {
    // "HTTP/1.1 500 Internal Server Error": the words after the code.
    const qsizetype first = line.indexOf(' ');
    const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
    r.reason = second < 0 ? QString() : QString::fromLatin1(line.mid(second + 1));
    r.charset.clear();
    r.inHead = true;
  } else if (line.isEmpty()) {
    r.inHead = false;  // what follows the body (a chunked reply's trailer) is no header
  } else if (r.inHead && r.charset.isEmpty() && line.toLower().startsWith("content-type:")) {
    // A later Content-Type without a charset does not take the label back.
    r.charset = CharsetParameter(line.mid(13));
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

// Far more than a bundle of every public certificate authority (about 200 KB).
constexpr qsizetype kCaFileCap = qsizetype(4) << 20;

// The installation's CA file as bytes for an https address, read here
// instead of by libcurl from its name: opened without waiting (a FIFO would
// hold the window for ever inside the transport) and only when it is a
// regular file we may read. Empty bytes and "" when there is none;
// otherwise, when it cannot be used, why not.
QByteArray ReadCaFile(const ServerSettings& server, const QString& address, QString* why) {
  why->clear();
  // Plain http checks no certificate (and no redirect is followed).
  if (server.caFile.isEmpty() || QUrl(address).scheme().compare(u"https", Qt::CaseInsensitive) != 0) return {};
  mode_t type = 0;
  QFile f;
  QByteArray bytes;
  int err = OpenRegularFileToRead(server.caFile, f, &type);
  if (!err) {
    bytes = f.read(kCaFileCap + 1);
    if (f.error() != QFileDevice::NoError) err = EIO;
  }
  QString reason;
  if (type != 0) reason = QStringLiteral("일반 파일이 아님");
  else if (err) reason = QString::fromLocal8Bit(std::strerror(err));
  else if (bytes.size() > kCaFileCap) reason = QStringLiteral("%1 바이트보다 큼").arg(kCaFileCap);
  else if (bytes.isEmpty()) reason = QStringLiteral("빈 파일");
  if (reason.isEmpty()) return bytes;
  *why = QStringLiteral("CA 파일을 쓸 수 없음 (install.ini [Server] CaFile): ") + server.caFile +
         QStringLiteral(" (") + reason + u')';
  return {};
}

// A request refused before it starts because the CA file cannot be used: a
// TLS verdict, so no http attempt follows.
void RefuseForCaFile(const QString& why) {
  g_last.kind = HttpFailure::Tls;
  g_last.detail = why;
  g_last.tlsFailed = true;
  g_last.tlsDetail = why;
  WriteLogSafe(QStringLiteral("GetWinHttp ... ") + why, kLog);
}

// Settings common to every request: certificates always verified (system
// store plus the installation's CA file), no proxy, http(s) only, no
// signals (the calling thread is the user-interface thread).
void CommonOptions(CURL* c, const QByteArray& caBundle, char* errors, Received& received) {
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caBundle.isEmpty()) {
    // Replaces only the bundle file; the system's certificate folder stays.
    curl_blob blob{const_cast<char*>(caBundle.constData()), size_t(caBundle.size()), CURL_BLOB_COPY};
    curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
  }
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &received);
}

QByteArray Encode(const QString& text, WireCharset charset) {
  return charset == WireCharset::Cp949 ? ToAnsi(text) : text.toUtf8();
}

// Ill-formed parts of UTF-8 bytes: stray bytes, overlong forms, surrogates,
// values above U+10FFFF and sequences cut short, each maximal part once.
struct Utf8Faults {
  qsizetype count = 0;
  bool cutAtEnd = false;  // the last one is a sequence the end of the bytes cut short
};

Utf8Faults CountUtf8Faults(const QByteArray& bytes) {
  Utf8Faults f;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      ++f.count;
      ++i;
      continue;
    }
    int k = 1;  // bytes of the sequence that fit
    while (k < length && i + k < n && p[i + k] >= (k == 1 ? low : 0x80) && p[i + k] <= (k == 1 ? high : 0xBF)) ++k;
    if (k < length) {
      ++f.count;
      f.cutAtEnd = i + k == n;
    }
    i += k;
  }
  return f;
}

// A body as read in one charset: its text (a bad byte or cut sequence gives
// U+FFFD), whether it is valid there, a character cut off at the very end
// aside, and how many bad parts it has, that one included.
struct Reading {
  QString text;
  bool valid = false;
  qsizetype bad = 0;
};

Reading ReadAs(const QByteArray& body, WireCharset charset) {
  Reading r;
  if (charset == WireCharset::Utf8) {
    const Utf8Faults f = CountUtf8Faults(body);
    r.text = QString::fromUtf8(body);
    r.bad = f.count;
    r.valid = f.count == 0 || (f.count == 1 && f.cutAtEnd);
  } else {
    r.text = FromAnsi(body);
    // The code page has no U+FFFD of its own: each one is a bad byte.
    r.bad = r.text.count(QChar(0xFFFD));
    const unsigned char last = body.isEmpty() ? 0 : static_cast<unsigned char>(body.back());
    const bool leadAtEnd = last >= 0x81 && last <= 0xFE && r.text.endsWith(QChar(0xFFFD));
    r.valid = r.bad == 0 || (r.bad == 1 && leadAtEnd);
  }
  return r;
}

// Labels already logged as overruled in this run: the 15-second polls
// would repeat the line every time.
std::set<QByteArray> g_overruled;

// A reply's text, read by the first of two charsets its bytes are valid in:
// the label's when the kiosk knows it, else the installation's Charset, then
// the other one. Labels can be wrong (servers send a default UTF-8 label over
// CP949 pages). A character cut at the very end, where a store's text cut by
// bytes ends, is forgiven only in the first: the other reading must be whole
// to overrule it, as a lone lead byte at the end of UTF-8 read as CP949 often
// is not. Valid in neither: the one with fewer bad parts, the first on a tie,
// so one cut character in the middle loses only itself.
QString DecodeReply(const QByteArray& body, const QByteArray& label, WireCharset installed,
                    const QString& address) {
  const std::optional<WireCharset> named =
      label.isEmpty() ? std::nullopt : CharsetLabel(QString::fromLatin1(label));
  const WireCharset first = named.value_or(installed);
  const WireCharset second = first == WireCharset::Utf8 ? WireCharset::Cp949 : WireCharset::Utf8;
  WireCharset used = first;
  Reading reading = ReadAs(body, first);
  if (!reading.valid) {
    Reading other = ReadAs(body, second);
    if (other.bad == 0 || other.bad < reading.bad) {
      reading = std::move(other);
      used = second;
    }
  }
  if (named && used != first && g_overruled.insert(label).second)
    WriteLogSafe(QStringLiteral("GetWinHttp ... 응답의 charset=") + QString::fromLatin1(label) +
                     QStringLiteral(" 이 본문과 맞지 않아 ") +
                     (used == WireCharset::Cp949 ? QStringLiteral("CP949") : QStringLiteral("UTF-8")) +
                     QStringLiteral("로 읽음: ") + address,
                 kLog);
  return reading.text;
}

QString Describe(CURLcode code, const char* errors, const Received& received) {
  if (received.tooLarge) return QStringLiteral("reply larger than %1 bytes").arg(received.maxBytes);
  QString text = QString::fromUtf8(curl_easy_strerror(code));
  if (errors[0] != '\0') text += QStringLiteral(": ") + QString::fromUtf8(errors);
  return text;
}

struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

// Runs one transfer and gives it up once nothing has come in or gone out for
// silenceMs; the connection, TLS handshake included, must be up within
// silenceMs too. libcurl's own low-speed check works on a moving average and
// ended 1 to 7 seconds late.
CURLcode Perform(CURL* c, Received& received, int silenceMs, int totalMs, char* errors) {
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(silenceMs));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(totalMs));
  const std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), c) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode code = CURLE_OK;
  received.lastActivity = NowMs();
  curl_off_t sent = 0;
  long requestBytes = 0;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      while (const CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) code = msg->data.result;
      break;
    }
    // Sending counts as activity: the request's head (any method; it follows
    // the connection and TLS handshake) and a POST's body as it goes out.
    curl_off_t up = 0;
    long head = 0;
    if (curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &up) == CURLE_OK && up != sent) {
      sent = up;
      received.lastActivity = NowMs();
    }
    if (curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &head) == CURLE_OK && head != requestBytes) {
      requestBytes = head;
      received.lastActivity = NowMs();
    }
    const int64_t quiet = NowMs() - received.lastActivity;
    if (quiet >= silenceMs) {
      code = CURLE_OPERATION_TIMEDOUT;
      std::snprintf(errors, CURL_ERROR_SIZE, "nothing to or from the peer for %lld ms", static_cast<long long>(quiet));
      break;
    }
    curl_multi_poll(multi.get(), nullptr, 0, int(silenceMs - quiet), nullptr);
  }
  curl_multi_remove_handle(multi.get(), c);
  return code;
}

// Whether the request reached an open connection: the transfer got as far
// as sending it (name, connection and TLS handshake all done).
bool RequestLeft(CURL* c) {
  curl_off_t pretransfer = 0;
  long requestSize = 0;
  curl_easy_getinfo(c, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &requestSize);
  return pretransfer > 0 || requestSize > 0;
}

QString PostWithAttempts(const QString& address, const QString& body, const QString& loggedBody, Resend resend) {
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
  QString caRefusal;
  const QByteArray caBundle = ReadCaFile(server, address, &caRefusal);
  if (!caRefusal.isEmpty()) {
    RefuseForCaFile(caRefusal);
    return {};
  }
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
    g_last.requestLeft = false;
    Curl curl(curl_easy_init());
    if (curl) {
      erl = 3;
      CURL* c = curl.get();
      CommonOptions(c, caBundle, errors, received);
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
      code = Perform(c, received, t.silenceMs, t.totalMs, errors);
      g_last.requestLeft = RequestLeft(c);
      if (code == CURLE_OK) {
        result = DecodeReply(received.body, received.charset, server.charset, address);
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
    g_last.detail = Describe(code, errors, received);
    if (g_last.kind == HttpFailure::Tls && !g_last.tlsFailed) {
      g_last.tlsFailed = true;
      g_last.tlsDetail = g_last.detail;
    }
    WriteLogSafe(ErrorLine(QStringLiteral("lib_misc"), QStringLiteral("GetWinHttp"), erl, int(code), g_last.detail),
                 kLog);
    WriteLogSafe(QStringLiteral("GetWinHttp ... <실패2>: ") + elapsed() + QStringLiteral("ms 걸림. ") + address +
                     u'?' + loggedBody,
                 kLog);
    // A request that may have been received is not sent again where a
    // second copy would count twice.
    const bool again = resend == Resend::AfterTransportErrors || !g_last.requestLeft;
    if (++attempts < 3 && again) {
      WriteLogSafe(QStringLiteral("GetWinHttp ... 재시도"), kLog);
      continue;
    }
    return result;
  }
}

// The outcome of a call that ran out of memory (nothing here allocates).
void NoMemory() {
  g_last.kind = HttpFailure::Transport;
  g_last.outOfMemory = true;
  g_last.detail = QStringLiteral("메모리 부족");
}

}  // namespace

QString GetWinHttp(const QString& address, const FormBody& body, bool, Resend resend) {
  try {
    return PostWithAttempts(address, body.Text(), body.Masked(), resend);
  } catch (const std::bad_alloc&) {
    NoMemory();
    return {};
  } catch (...) {
    g_last.kind = HttpFailure::Transport;
    return {};
  }
}

QString GetWinHttp(const QString& address, const QString& body, bool) {
  try {
    return PostWithAttempts(address, body, MaskedBody(body), Resend::AfterTransportErrors);
  } catch (const std::bad_alloc&) {
    NoMemory();
    return {};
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
  if (httpsOutcome.kind == HttpFailure::Tls || httpsOutcome.tlsFailed) return false;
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
    QString caRefusal;
    const QByteArray caBundle = ReadCaFile(ReadServerSettings(), url, &caRefusal);
    if (!caRefusal.isEmpty()) {
      r.kind = HttpFailure::Tls;
      r.detail = caRefusal;
      WriteLogSafe(QStringLiteral("HttpGet ... ") + caRefusal, kLog);
      return r;
    }
    Curl curl(curl_easy_init());
    if (!curl) {
      r.detail = QStringLiteral("curl_easy_init failed");
      return r;
    }
    CURL* c = curl.get();
    char errors[CURL_ERROR_SIZE] = {};
    Received received;
    received.maxBytes = limits.maxBytes;
    CommonOptions(c, caBundle, errors, received);
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    const CURLcode code = Perform(c, received, limits.silenceMs, limits.totalMs, errors);
    if (code != CURLE_OK) {
      r.kind = IsTlsError(code) ? HttpFailure::Tls : HttpFailure::Transport;
      r.detail = Describe(code, errors, received);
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
