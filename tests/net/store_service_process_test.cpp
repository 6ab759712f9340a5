#include <gtest/gtest.h>

#include <QProcess>

#include "common/http.h"
#include "common/installation.h"
#include "common/state.h"
#include "common/store_pages.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

// The program as the demo and the end-to-end tests run it: one command with
// port 0, its addresses read from its output, stopped with SIGTERM.
class StoreServiceProcessTest : public test::KioskTest {};

TEST_F(StoreServiceProcessTest, StartsOnFreePortsAndWritesTheInstallation) {
  QProcess service;
  service.start(QStringLiteral(STORE_SERVICE_EXE),
                {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--pki-dir"), PathOf(QStringLiteral("pki")),
                 QStringLiteral("--install-ini"), InstallationFile()});
  ASSERT_TRUE(service.waitForStarted(10000));
  QMap<QString, QString> printed;
  while (!printed.contains(QStringLiteral("ready"))) {
    if (!service.canReadLine() && !service.waitForReadyRead(20000)) break;
    while (service.canReadLine()) {
      const QString line = QString::fromUtf8(service.readLine()).trimmed();
      const qsizetype blank = line.indexOf(u' ');
      printed[blank < 0 ? line : line.left(blank)] = blank < 0 ? QString() : line.mid(blank + 1);
    }
  }
  ASSERT_TRUE(printed.contains(QStringLiteral("ready"))) << service.readAllStandardError().toStdString();
  EXPECT_TRUE(printed[QStringLiteral("http")].startsWith(u"http://127.0.0.1:"));
  EXPECT_TRUE(printed[QStringLiteral("https")].startsWith(u"https://127.0.0.1:"));

  // The installation file it wrote is all the kiosk needs.
  const ServerSettings server = ReadServerSettings();
  EXPECT_EQ(server.httpsBase, printed[QStringLiteral("https")]);
  EXPECT_EQ(server.caFile, printed[QStringLiteral("ca")]);
  G.m_BaseURL = server.httpsBase;
  const QString reply = GetWinHttp(G.m_BaseURL + QString::fromUtf16(페이지::logins),
                                   FormBody(QStringLiteral("demo"), QStringLiteral("demo1234")), true);
  EXPECT_TRUE(reply.contains(u"성공")) << reply.toStdString();

  service.terminate();
  ASSERT_TRUE(service.waitForFinished(10000));
  EXPECT_EQ(service.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(service.exitCode(), 0);
}

}  // namespace
}  // namespace kiosk
