#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "store_data.h"

// A local stand-in for the store's web service: HTTP and HTTPS on 127.0.0.1
// only, answering every page the kiosk uses from a StoreData, with hooks for
// tests (replace, stall, drop or fail any page; read back what was received).
//
//   StoreService svc(*LoadStoreData(DemoStoreDataFile()), {.certFile = ..., .keyFile = ...});
//   if (!svc.Start()) FAIL() << svc.Error().toStdString();
//   svc.HttpsBaseUrl();                      // "https://127.0.0.1:40123"
//   svc.Fail500("/program/waitloading.php", "<h1>oops</h1>", 1);
//   svc.Requests();                          // every request, in order
//   svc.Stop();                              // also done by the destructor
namespace kiosk::store {

enum class Charset { Utf8, Cp949 };

struct ServiceOptions {
  int httpPort = 0;   // 0: a free port
  int httpsPort = 0;  // 0: a free port
  QString certFile;   // server certificate (PEM); both empty: no HTTPS
  QString keyFile;
  Charset charset = Charset::Utf8;  // of replies and of the bodies received
  // A folder of picture files served as they are, in place of the drawn
  // pictures (see AssignPictures); "": the drawn ones.
  QString pictureFolder = {};
};

// What a page does instead of its normal answer.
struct Fault {
  int stallMs = 0;                // wait this long first (ends early at Stop)
  bool drop = false;              // then close the connection after the headers, body unsent
  std::optional<int> status;      // answer with this status ...
  std::optional<QByteArray> body; // ... and these raw bytes instead of the page's reply
  int times = -1;                 // for this many requests (-1: until cleared)
  std::string contentType;        // the raw bytes' Content-Type ("": the service's own)
};

struct ReceivedRequest {
  QString scheme;   // "http" or "https"
  QString method;   // "GET" or "POST"
  QString path;
  QByteArray body;  // raw, as received
  QString text;     // body decoded by the service's charset
  QString userAgent;
  QString contentType;
};

struct Registration {
  QString phone, personcount, menu, table, name;
  QDateTime at;
};

class StoreService {
 public:
  explicit StoreService(StoreData data, ServiceOptions options = {});
  ~StoreService();
  StoreService(const StoreService&) = delete;
  StoreService& operator=(const StoreService&) = delete;

  // Binds 127.0.0.1 and starts answering; false with Error() set on failure.
  bool Start();
  void Stop();
  QString Error() const;

  int HttpPort() const;
  int HttpsPort() const;             // 0 without HTTPS
  QString HttpBaseUrl() const;       // "http://127.0.0.1:<port>"
  QString HttpsBaseUrl() const;      // "https://127.0.0.1:<port>", "" without HTTPS

  // Faults: the next matching requests of path (exact) behave as told.
  void SetFault(const QString& path, const Fault& fault);
  void OverrideReply(const QString& path, const QString& text, int status = 200, int times = -1);
  void Fail500(const QString& path, const QString& page, int times = -1);
  void Stall(const QString& path, int ms, int times = -1);
  void Drop(const QString& path, int times = -1);
  void ClearFaults();

  // Every request received, in order of arrival.
  std::vector<ReceivedRequest> Requests() const;
  std::vector<ReceivedRequest> RequestsFor(const QString& path) const;
  void ClearRequests();

  // Registrations kept by /program/QuandrelP.php.
  std::vector<Registration> Registrations() const;

  // The store the pages answer from (changes apply to the next request).
  StoreData Data() const;
  void UpdateData(const std::function<void(StoreData&)>& change);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A certificate authority and server certificates made with openssl.
struct TestPki {
  QString caFile;           // the CA that signed both server certificates
  QString serverCert, serverKey;        // for 127.0.0.1 and localhost
  QString wrongHostCert, wrongHostKey;  // signed by the CA, for another host name
  QString otherCaFile;      // an unrelated CA
};
// Makes a fresh set in folder; std::nullopt and error set when openssl fails.
std::optional<TestPki> MakeTestPki(const QString& folder, QString* error = nullptr);

}  // namespace kiosk::store
