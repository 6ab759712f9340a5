#pragma once
#include <memory>

#include "store_service.h"
#include "support/test_support.h"

namespace kiosk::test {

// A KioskTest with the local store service running on 127.0.0.1 (HTTP and
// HTTPS with a test CA made once per test binary), the demo store loaded,
// install.ini pointing at it and the login values of the demo account set.
class StoreTest : public KioskTest {
 public:
  // The CA and certificates of this test binary, made on first use.
  static const store::TestPki& Pki();
  // The demo store started over HTTP and HTTPS with this binary's test
  // certificate; nullptr (and the reason in error) when it cannot start.
  static std::unique_ptr<store::StoreService> StartDemoStore(QString* error);

 protected:
  void SetUp() override;
  void TearDown() override;

  store::StoreService& Service() { return *service_; }
  // install.ini [Server] keys; an empty value leaves the key out.
  void WriteInstallation(const QString& baseUrl, const QString& httpBaseUrl, const QString& caFile,
                         const QString& allowFallback = QString(), const QString& charset = QString());
  // A base address on which nothing listens (connections are refused).
  QString RefusedBaseUrl();

  std::unique_ptr<store::StoreService> service_;
};

}  // namespace kiosk::test
