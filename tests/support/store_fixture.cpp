/*
 * Sets up each store test: the shared test certificates are made once per process, the demo store
 * is started with them, install.ini is rewritten to point at its HTTPS and HTTP addresses, and the
 * login globals are filled from the demo data. TearDown undoes this in reverse: it stops the
 * service, restores the default HTTP timeouts, and only then hands back to KioskTest.
 */
#include "support/store_fixture.h"

#include <QTemporaryDir>

#include "common/http.h"
#include "common/ini.h"
#include "common/installation.h"
#include "common/state.h"

namespace kiosk::test {

const store::TestPki& StoreTest::Pki() {
  // The folder is static so the certificate files in it outlive every test. If making them fails,
  // an empty TestPki is stored, so later calls neither retry nor report the failure again.
  static std::unique_ptr<QTemporaryDir> dir;
  static std::optional<store::TestPki> pki;
  if (!pki) {
    dir = std::make_unique<QTemporaryDir>();
    QString error;
    pki = store::MakeTestPki(dir->path(), &error);
    if (!pki) {
      ADD_FAILURE() << "test CA: " << error.toStdString();
      pki = store::TestPki{};
    }
  }
  return *pki;
}

std::unique_ptr<store::StoreService> StoreTest::StartDemoStore(QString* error) {
  std::optional<store::StoreData> data = store::LoadStoreData(store::DemoStoreDataFile(), error);
  if (!data) return nullptr;
  store::ServiceOptions options;
  options.certFile = Pki().serverCert;
  options.keyFile = Pki().serverKey;
  auto service = std::make_unique<store::StoreService>(*data, options);
  // The service holds its own copy of the options, and on a failed start only its Error text is
  // passed on.
  if (!service->Start()) {
    *error = service->Error();
    return nullptr;
  }
  return service;
}

void StoreTest::SetUp() {
  KioskTest::SetUp();
  QString error;
  service_ = StartDemoStore(&error);
  ASSERT_TRUE(service_) << error.toStdString();
  // This must come after KioskTest::SetUp, which has just set the program folder where install.ini
  // is written.
  WriteInstallation(service_->HttpsBaseUrl(), service_->HttpBaseUrl(), Pki().caFile);
  G.m_BaseURL = service_->HttpsBaseUrl();
  G.m_LoginID = service_->Data().id;
  G.m_LoginPassword = service_->Data().password;
}

void StoreTest::TearDown() {
  if (service_) service_->Stop();
  service_.reset();
  SetHttpTimeouts(HttpTimeouts{});
  KioskTest::TearDown();
}

void StoreTest::WriteInstallation(const QString& baseUrl, const QString& httpBaseUrl, const QString& caFile,
                                  const QString& allowFallback, const QString& charset) {
  // Removing the file first means a key left empty in this call cannot survive from an earlier
  // write.
  QFile::remove(InstallationFile());
  const QString s = QString::fromUtf16(설치키::서버);
  auto put = [&](const char16_t* key, const QString& value) {
    if (!value.isEmpty()) WriteIni(s, QString::fromUtf16(key), value, InstallationFile());
  };
  put(설치키::BaseUrl, baseUrl);
  put(설치키::HttpBaseUrl, httpBaseUrl);
  put(설치키::CaFile, caFile);
  put(설치키::AllowHttpFallback, allowFallback);
  put(설치키::Charset, charset);
}

QString StoreTest::RefusedBaseUrl() {
  // A service with empty data is started only to get a free port. It is stopped again so the port
  // is closed; if it cannot start, port 1 is used instead.
  store::StoreService closed(store::StoreData{});
  if (!closed.Start()) return QStringLiteral("http://127.0.0.1:1");
  const QString url = closed.HttpBaseUrl();
  closed.Stop();
  return url;
}

}  // namespace kiosk::test
