#include "store_service.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "common/misc.h"
#include "common/reply.h"
#include "platform/codepage.h"

namespace kiosk::store {
namespace {

QString Str(const std::string& s) { return QString::fromStdString(s); }

// stop() only reaches a server that is already in its accept loop.
void WaitUntilRunning(const httplib::Server& server) {
  // Polls every millisecond for at most 5000 rounds, so it gives up after roughly five seconds and
  // returns without reporting anything.
  for (int i = 0; i < 5000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

// State shared between the caller and the server threads; everything that changes after Start is
// guarded by mutex.
struct StoreService::Impl {
  ServiceOptions options;
  mutable std::mutex mutex;
  std::condition_variable wake;  // ends stalls at Stop
  // Set by Stop under the mutex; it is the predicate of wake, so a stalled handler returns at once
  // instead of sleeping out its stall.
  bool stopping = false;
  StoreData data;
  // Keyed by the exact request path. A fault's times counts the requests it still applies to; a
  // fault stored with a negative count is never used up.
  std::map<QString, Fault> faults;
  std::vector<ReceivedRequest> requests;
  std::vector<Registration> registrations;
  // Set by Start when it fails, read through Error().
  QString error;

  std::unique_ptr<httplib::Server> http;
  std::unique_ptr<httplib::Server> https;
  std::thread httpThread, httpsThread;
  // Zero until bound; httpsPort stays zero when no certificate is configured.
  int httpPort = 0, httpsPort = 0;

  // Replies and override bodies are encoded with the same charset that ContentType declares, so
  // client and header agree.
  QByteArray Encode(const QString& text) const {
    return options.charset == Charset::Cp949 ? ToAnsi(text) : text.toUtf8();
  }
  // Form bodies are read in the service's charset, so Korean field values compare equal to the
  // store data.
  QString Decode(const std::string& bytes) const {
    const QByteArray b = QByteArray::fromStdString(bytes);
    return options.charset == Charset::Cp949 ? FromAnsi(b) : QString::fromUtf8(b);
  }
  std::string ContentType(const char* kind = "text/html") const {
    return std::string(kind) + (options.charset == Charset::Cp949 ? "; charset=EUC-KR" : "; charset=UTF-8");
  }

  void Setup(httplib::Server& server, const QString& scheme) {
    // Each connection serves a single request and then closes.
    server.set_keep_alive_max_count(1);
    auto handler = [this, scheme](const httplib::Request& req, httplib::Response& res) { Handle(scheme, req, res); };
    // Catch-all routes send every GET and POST to Handle; Answer decides what is known and replies
    // 404 otherwise.
    server.Get(".*", handler);
    server.Post(".*", handler);
  }

  // Takes the fault that applies to this request of path, if any.
  std::optional<Fault> TakeFault(const QString& path) {
    const auto it = faults.find(path);
    if (it == faults.end()) return std::nullopt;
    Fault f = it->second;
    // The copy is taken before the count drops. With times 2 the first request leaves 1 and the
    // second erases the entry; a count at or below zero is never touched.
    if (it->second.times > 0 && --it->second.times == 0) faults.erase(it);
    return f;
  }

  void Handle(const QString& scheme, const httplib::Request& req, httplib::Response& res) {
    const QString path = Str(req.path);
    ReceivedRequest r;
    r.scheme = scheme;
    r.method = Str(req.method);
    r.path = path;
    r.body = QByteArray::fromStdString(req.body);
    r.text = Decode(req.body);
    r.userAgent = Str(req.get_header_value("User-Agent"));
    r.contentType = Str(req.get_header_value("Content-Type"));

    std::optional<Fault> fault;
    StoreData snapshot;
    {
      std::unique_lock lock(mutex);
      // Recorded before any fault, so stalled, overridden and dropped requests still show up in
      // Requests().
      requests.push_back(r);
      fault = TakeFault(path);
      if (fault && fault->stallMs > 0) {
        // wait_for releases the mutex while waiting, so other requests and the caller's methods
        // carry on during the stall.
        wake.wait_for(lock, std::chrono::milliseconds(fault->stallMs), [this] { return stopping; });
      }
      // A fault with a body replaces the page entirely: Answer is not run, so, for example, no
      // registration is stored.
      if (!fault || !fault->body) {
        Answer(r, res);
      }
    }
    if (fault) {
      if (fault->body) {
        // The body was already encoded by OverrideReply and goes out as is.
        res.status = 200;
        res.set_content(fault->body->toStdString(),
                        fault->contentType.empty() ? ContentType() : fault->contentType);
      }
      // A status applies on top of either the page's own answer or the fault body.
      if (fault->status) res.status = *fault->status;
      if (fault->drop) {
        // The headers go out, then the connection closes before the body.
        const size_t length = std::max<size_t>(res.body.size(), 64);
        res.body.clear();
        res.set_content_provider(length, ContentType(), [](size_t, size_t, httplib::DataSink&) { return false; });
      }
    }
  }

  // A picture's bytes as they are: a store's server names them all ".png".
  static void Picture(httplib::Response& res, const QByteArray& bytes) {
    res.set_content(bytes.toStdString(), "image/png");
  }
  // The folder's pictures for the store as it is now; read at each request,
  // so that a file put there or replaced is served at once.
  PictureFiles Pictures() const { return AssignPictures(data, options.pictureFolder); }
  // An empty path, meaning no file was assigned, or an unreadable file gives nullopt, and the
  // request then ends in 404.
  static std::optional<QByteArray> FileBytes(const QString& path) {
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
  }

  void Reply(httplib::Response& res, const QString& text, int status = 200) {
    res.status = status;
    res.set_content(Encode(text).toStdString(), ContentType());
  }

  // The page's own answer; called with the mutex held.
  void Answer(const ReceivedRequest& r, httplib::Response& res) {
    const QString& p = r.path;
    // The capture is the text between "logo" and "_1.png", e.g. "1234" from
    // /logoimag/logo1234_1.png, compared as text with storeNo.
    static const QRegularExpression logoPath(QStringLiteral("^/logoimag/logo(.*)_1\\.png$"));
    static const QRegularExpression menuPath(QStringLiteral("^/menuimag/(.*)\\.png$"));
    // These two pages answer any method and need no account.
    if (p == u"/details/Info1.php") return Reply(res, data.termsPage);
    if (p == u"/details/Info2.php") return Reply(res, data.privacyPage);
    if (r.method == u"GET") {
      if (const auto m = logoPath.match(p); m.hasMatch()) {
        if (data.logo && m.captured(1) == data.storeNo) {
          // Without a picture folder a picture is drawn; with one, the assigned file is served or
          // the request falls through to 404.
          if (options.pictureFolder.isEmpty())
            return Picture(res, DrawPicture(QStringLiteral("logo") + data.storeNo, 300, 120));
          if (const auto bytes = FileBytes(Pictures().logo)) return Picture(res, *bytes);
        }
      } else if (const auto m2 = menuPath.match(p); m2.hasMatch()) {
        const QString code = m2.captured(1);
        // The first menu with this code that has a picture decides; a later menu with the same
        // code is not tried.
        for (const MenuItem& item : data.menus) {
          if (item.num != code || !item.picture) continue;
          if (options.pictureFolder.isEmpty()) return Picture(res, DrawPicture(item.num, 200, 150));
          const PictureFiles files = Pictures();
          if (const auto it = files.menus.find(code); it != files.menus.end())
            if (const auto bytes = FileBytes(it->second)) return Picture(res, *bytes);
          break;
        }
      }
      // Reached by every GET that matched no picture, and by pictures that are absent or whose
      // file cannot be read.
      return Reply(res, QStringLiteral("Not Found"), 404);
    }
    // POST pages: fields after ID and PassWord, in order.
    static const std::map<QString, std::vector<QString>> pageFields = {
        {QStringLiteral("/program/logins.php"), {}},
        {QStringLiteral("/program/waitloading.php"), {}},
        {QStringLiteral("/program/WaitLoad.php"), {}},
        {QStringLiteral("/Admin/functioncheck.php"), {}},
        {QStringLiteral("/program/QuandrelP.php"),
         {QStringLiteral("personcount"), QStringLiteral("phone"), QStringLiteral("menu"), QStringLiteral("table"),
          QStringLiteral("name")}},
        {QStringLiteral("/Admin/categoryloading.php"), {}},
        {QStringLiteral("/Admin/menuloading1.php"), {QStringLiteral("category")}},
        {QStringLiteral("/shop/menuloading3.php"), {QStringLiteral("checktypes")}},
        {QStringLiteral("/logoexistCheck.php"), {QStringLiteral("logonum")}},
        {QStringLiteral("/menuexistCheck.php"), {QStringLiteral("menunum")}},
    };
    // An unknown POST path gets 404 before any account check.
    const auto page = pageFields.find(p);
    if (page == pageFields.end()) return Reply(res, QStringLiteral("Not Found"), 404);
    const auto form = ParseFormBody(r.text, page->second);
    auto value = [&](const char* key) {
      const auto it = form.find(QString::fromLatin1(key));
      return it == form.end() ? QString() : it->second;
    };
    // An empty configured id refuses every account, even when the form's ID and PassWord are empty
    // too.
    const bool account = value("ID") == data.id && value("PassWord") == data.password && !data.id.isEmpty();
    // The login page has its own failure text; every other page below answers a wrong account with
    // one common text.
    if (p == u"/program/logins.php") return Reply(res, account ? LoginReply(data) : QStringLiteral("실패"));
    if (!account) return Reply(res, QStringLiteral("로그인 정보가 맞지 않습니다."));
    if (p == u"/program/waitloading.php") return Reply(res, SwitchesReply(data));
    if (p == u"/program/WaitLoad.php") return Reply(res, WaitLoadReply(data, RegisteredToday()));
    if (p == u"/Admin/functioncheck.php") return Reply(res, HoursReply(data));
    if (p == u"/Admin/categoryloading.php") return Reply(res, CategoryReply(data));
    if (p == u"/Admin/menuloading1.php") return Reply(res, MenuReply(data, value("category")));
    if (p == u"/shop/menuloading3.php") return Reply(res, DisplayCatalogueReply(data));
    if (p == u"/logoexistCheck.php") {
      // The number is compared through ToLong rather than as text, unlike the GET logo path. With
      // a folder the logo also has to exist there.
      const bool has = data.logo && ToLong(value("logonum")) == ToLong(data.storeNo) &&
                       (options.pictureFolder.isEmpty() || !Pictures().logo.isEmpty());
      return Reply(res, has ? QStringLiteral("있음") : QStringLiteral("없음"));
    }
    if (p == u"/menuexistCheck.php") {
      const int32_t wanted = ToLong(value("menunum"));
      // The folder is scanned once, outside the loop; without a folder any menu with a picture and
      // the wanted number counts.
      const PictureFiles files = options.pictureFolder.isEmpty() ? PictureFiles{} : Pictures();
      bool has = false;
      for (const MenuItem& item : data.menus)
        has = has || (item.picture && ToLong(item.num) == wanted &&
                      (options.pictureFolder.isEmpty() || files.menus.count(item.num)));
      return Reply(res, has ? QStringLiteral("있음") : QStringLiteral("없음"));
    }
    // /program/QuandrelP.php: one registration per number and day.
    const QString phone = value("phone");
    const QDate today = QDate::currentDate();
    for (const Registration& reg : registrations)
      if (reg.phone == phone && reg.at.date() == today) return Reply(res, QStringLiteral("이미 등록된 번호"));
    registrations.push_back(
        {phone, value("personcount"), value("menu"), value("table"), value("name"), QDateTime::currentDateTime()});
    return Reply(res, QStringLiteral("성공 ") + QStringLiteral("번호[") + QString::number(RegisteredToday()) +
                          QStringLiteral("]번호"));
  }

  // Counts by the current date, so the count starts again from zero when the day changes.
  int RegisteredToday() const {
    const QDate today = QDate::currentDate();
    int n = 0;
    for (const Registration& reg : registrations) n += reg.at.date() == today;
    return n;
  }
};

// Only stores data and options; nothing listens until Start.
StoreService::StoreService(StoreData data, ServiceOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->data = std::move(data);
  impl_->options = std::move(options);
}

// Stopping here ends the listen threads before the Impl they refer to is destroyed.
StoreService::~StoreService() { Stop(); }

bool StoreService::Start() {
  Impl& d = *impl_;
  auto bind = [&](httplib::Server& server, int wanted) {
    // Port 0 asks for any free port and returns whatever httplib chose; a fixed port gives itself
    // back on success and -1 on failure.
    if (wanted == 0) return server.bind_to_any_port("127.0.0.1");
    return server.bind_to_port("127.0.0.1", wanted) ? wanted : -1;
  };
  // Resets the state left by an earlier Stop, so the service can be started again.
  d.stopping = false;
  d.httpPort = d.httpsPort = 0;
  d.http = std::make_unique<httplib::Server>();
  d.Setup(*d.http, QStringLiteral("http"));
  d.httpPort = bind(*d.http, d.options.httpPort);
  if (d.httpPort <= 0) {
    d.error = QStringLiteral("cannot bind http port %1").arg(d.options.httpPort);
    d.http.reset();
    return false;
  }
  // The thread refers to d, which lives as long as impl_; listen_after_bind blocks until stop().
  d.httpThread = std::thread([&d] { d.http->listen_after_bind(); });
  WaitUntilRunning(*d.http);
  // HTTPS is only set up when a certificate file is given; the key comes from keyFile.
  if (!d.options.certFile.isEmpty()) {
    auto https = std::make_unique<httplib::SSLServer>(QFile::encodeName(d.options.certFile).constData(),
                                                      QFile::encodeName(d.options.keyFile).constData());
    if (!https->is_valid()) {
      d.error = QStringLiteral("cannot load certificate ") + d.options.certFile;
      // Stop takes down the HTTP server that is already running, so a failed Start leaves nothing
      // listening.
      Stop();
      return false;
    }
    d.https = std::move(https);
    d.Setup(*d.https, QStringLiteral("https"));
    d.httpsPort = bind(*d.https, d.options.httpsPort);
    if (d.httpsPort <= 0) {
      d.error = QStringLiteral("cannot bind https port %1").arg(d.options.httpsPort);
      d.https.reset();
      Stop();
      return false;
    }
    d.httpsThread = std::thread([&d] { d.https->listen_after_bind(); });
    WaitUntilRunning(*d.https);
  }
  return true;
}

// Also works when the service never started or is already stopped: null servers and threads that
// cannot be joined are skipped.
void StoreService::Stop() {
  Impl& d = *impl_;
  {
    std::lock_guard lock(d.mutex);
    // Set under the mutex so that a handler waiting on wake sees it when notified.
    d.stopping = true;
  }
  d.wake.notify_all();
  for (auto* server : {d.http.get(), d.https.get()})
    if (server) server->stop();
  if (d.httpThread.joinable()) d.httpThread.join();
  if (d.httpsThread.joinable()) d.httpsThread.join();
  d.http.reset();
  d.https.reset();
}

QString StoreService::Error() const { return impl_->error; }
int StoreService::HttpPort() const { return impl_->httpPort; }
int StoreService::HttpsPort() const { return impl_->httpsPort; }
// Before Start, or after a failed Start, this names port 0.
QString StoreService::HttpBaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(impl_->httpPort); }
QString StoreService::HttpsBaseUrl() const {
  // Empty when no HTTPS server was bound.
  return impl_->httpsPort > 0 ? QStringLiteral("https://127.0.0.1:%1").arg(impl_->httpsPort) : QString();
}

void StoreService::SetFault(const QString& path, const Fault& fault) {
  std::lock_guard lock(impl_->mutex);
  // A count of zero removes the path's fault instead of storing one that would apply to no
  // request.
  if (fault.times == 0) impl_->faults.erase(path);
  else impl_->faults[path] = fault;
}

void StoreService::OverrideReply(const QString& path, const QString& text, int status, int times) {
  Fault f;
  f.status = status;
  // Encoded now with the configured charset; the bytes are later sent unchanged.
  f.body = impl_->Encode(text);
  f.times = times;
  SetFault(path, f);
}

void StoreService::Fail500(const QString& path, const QString& page, int times) {
  OverrideReply(path, page, 500, times);
}

// There is no body, so after the stall the page gives its normal answer.
void StoreService::Stall(const QString& path, int ms, int times) {
  Fault f;
  f.stallMs = ms;
  f.times = times;
  SetFault(path, f);
}

// The page's answer is still computed, registrations included, before the connection is cut.
void StoreService::Drop(const QString& path, int times) {
  Fault f;
  f.drop = true;
  f.times = times;
  SetFault(path, f);
}

void StoreService::ClearFaults() {
  std::lock_guard lock(impl_->mutex);
  impl_->faults.clear();
}

std::vector<ReceivedRequest> StoreService::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::vector<ReceivedRequest> StoreService::RequestsFor(const QString& path) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<ReceivedRequest> out;
  for (const ReceivedRequest& r : impl_->requests)
    if (r.path == path) out.push_back(r);
  return out;
}

void StoreService::ClearRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->requests.clear();
}

std::vector<Registration> StoreService::Registrations() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->registrations;
}

StoreData StoreService::Data() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->data;
}

// The change runs under the mutex, so a handler sees either the old data or the new data, never a
// mix. Calling another StoreService method from inside change would lock the same non-recursive
// mutex again.
void StoreService::UpdateData(const std::function<void(StoreData&)>& change) {
  std::lock_guard lock(impl_->mutex);
  change(impl_->data);
}

std::optional<TestPki> MakeTestPki(const QString& folder, QString* error) {
  QDir dir(folder);
  if (!dir.mkpath(QStringLiteral("."))) {
    if (error) *error = QStringLiteral("cannot make ") + folder;
    return std::nullopt;
  }
  auto file = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
  auto run = [&](const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    // Each openssl call gets 30 seconds; on failure its merged output is put into error.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      if (error) *error = QStringLiteral("openssl ") + args.join(u' ') + QStringLiteral(": ") +
                          QString::fromLocal8Bit(p.readAll());
      return false;
    }
    return true;
  };
  // Each key is a P-256 EC key written without a passphrase (-nodes).
  const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
  // A self-signed certificate valid for 30 days that may sign other certificates.
  auto makeCa = [&](const char* name, const char* key, const char* cn) {
    return run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
               QStringList{QStringLiteral("-keyout"), file(key), QStringLiteral("-out"), file(name),
                           QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                           QString::fromLatin1(cn), QStringLiteral("-addext"),
                           QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                           QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
  };
  // Writes an extension file carrying the given subjectAltName, makes a request with a new key,
  // and has ca.pem sign it for 30 days.
  auto makeServer = [&](const char* cert, const char* key, const char* ext, const QString& san) {
    QFile extFile(file(ext));
    if (!extFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    extFile.write(("subjectAltName=" + san.toUtf8() +
                   "\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                   "extendedKeyUsage=serverAuth\n"));
    extFile.close();
    const QString csr = file(cert) + QStringLiteral(".csr");
    return run(QStringList{QStringLiteral("req")} + ec +
               QStringList{QStringLiteral("-keyout"), file(key), QStringLiteral("-out"), csr, QStringLiteral("-subj"),
                           QStringLiteral("/CN=kiosk-test-server")}) &&
           run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr, QStringLiteral("-CA"),
                file("ca.pem"), QStringLiteral("-CAkey"), file("ca.key"), QStringLiteral("-CAcreateserial"),
                QStringLiteral("-out"), file(cert), QStringLiteral("-days"), QStringLiteral("30"),
                QStringLiteral("-extfile"), file(ext)});
  };
  if (!makeCa("ca.pem", "ca.key", "/CN=Kiosk Test CA") ||
      !makeCa("other-ca.pem", "other-ca.key", "/CN=Unrelated Test CA") ||
      !makeServer("server.pem", "server.key", "server.ext", QStringLiteral("IP:127.0.0.1,DNS:localhost")) ||
      !makeServer("wrong-host.pem", "wrong-host.key", "wrong-host.ext", QStringLiteral("DNS:wrong-host.invalid")))
    return std::nullopt;
  // Only paths are returned; the files stay in the folder.
  TestPki pki;
  pki.caFile = file("ca.pem");
  pki.serverCert = file("server.pem");
  pki.serverKey = file("server.key");
  pki.wrongHostCert = file("wrong-host.pem");
  pki.wrongHostKey = file("wrong-host.key");
  pki.otherCaFile = file("other-ca.pem");
  return pki;
}

}  // namespace kiosk::store
