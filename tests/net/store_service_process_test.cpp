#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "common/http.h"
#include "common/installation.h"
#include "common/state.h"
#include "common/store_pages.h"
#include "support/test_support.h"
#include "support/wait_until.h"

namespace kiosk {
namespace {

// The program as the demo and the end-to-end tests run it: one command with
// port 0, its addresses read from its output, stopped with SIGTERM.
class StoreServiceProcessTest : public test::KioskTest {
 protected:
  // Starts the program with args after "--port 0 --pki-dir ... --install-ini ..."
  // and reads what it prints until "ready" (its first word -> the rest), or
  // until it ends; waited_ says why not when it did not say "ready".
  QMap<QString, QString> Start(QProcess& service, const QStringList& args = {}) {
    service.start(QStringLiteral(STORE_SERVICE_EXE),
                  QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--pki-dir"),
                              PathOf(QStringLiteral("pki")), QStringLiteral("--install-ini"), InstallationFile()} +
                      args);
    QMap<QString, QString> printed;
    const auto read = [&] {
      if (!service.canReadLine()) service.waitForReadyRead(20);
      while (service.canReadLine()) {
        const QString line = QString::fromUtf8(service.readLine()).trimmed();
        const qsizetype blank = line.indexOf(u' ');
        printed[blank < 0 ? line : line.left(blank)] = blank < 0 ? QString() : line.mid(blank + 1);
      }
      return printed.contains(QStringLiteral("ready"));
    };
    waited_ = test::WaitUntil(QStringLiteral("the store service to say \"ready\""), read,
                              [&] { return service.state() == QProcess::NotRunning; });
    return printed;
  }
  testing::AssertionResult waited_ = testing::AssertionSuccess();
};

TEST_F(StoreServiceProcessTest, StartsOnFreePortsAndWritesTheInstallation) {
  QProcess service;
  QMap<QString, QString> printed = Start(service);
  ASSERT_TRUE(waited_) << service.readAllStandardError().toStdString();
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

// The benchmarks' store: a generated catalogue of so many menus a category,
// with a folder's photos; a folder that is not there is refused.
TEST_F(StoreServiceProcessTest, ServesAGeneratedCatalogueWithAPictureFolder) {
  const QDir photos(PathOf(QStringLiteral("photos")));
  ASSERT_TRUE(photos.mkpath(QStringLiteral(".")));
  for (const char* name : {"a.jpg", "b.png"}) {
    QFile f(photos.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("photo ") + name);
  }
  QProcess service;
  const QMap<QString, QString> printed =
      Start(service, {QStringLiteral("--menus"), QStringLiteral("3,1,2"), QStringLiteral("--pictures"), photos.path()});
  ASSERT_TRUE(waited_) << service.readAllStandardError().toStdString();
  G.m_BaseURL = printed[QStringLiteral("http")];
  const FormBody account(QStringLiteral("demo"), QStringLiteral("demo1234"));
  const QString tabs = GetWinHttp(G.m_BaseURL + QString::fromUtf16(페이지::menuloading3),
                                  FormBody(account).Field(QStringLiteral("checktypes"), QString()), true);
  EXPECT_EQ(tabs.count(u"<mainmenuname>"), 3) << tabs.toStdString();
  EXPECT_EQ(tabs.count(u"<submenuname>"), 6);
  const QString second = tabs.section(QStringLiteral("<mainmenuname>"), 2, 2);
  EXPECT_EQ(second.count(u"<submenuname>"), 1) << second.toStdString();
  // Menu 100000 + i gets the photos in turn.
  for (int i = 0; i < 6; ++i) {
    const QString code = QString::number(100000 + i);
    EXPECT_EQ(HttpGet(G.m_BaseURL + QString::fromUtf16(페이지::menuimag) + code + QStringLiteral(".png")).body,
              QByteArray(i % 2 ? "photo b.png" : "photo a.jpg"))
        << code.toStdString();
  }
  EXPECT_TRUE(GetWinHttp(G.m_BaseURL + QString::fromUtf16(페이지::menuexistCheck),
                         FormBody(account).Field(QStringLiteral("menunum"), QStringLiteral("100005")), true)
                  .contains(u"있음"));
  service.terminate();
  ASSERT_TRUE(service.waitForFinished(10000));

  QProcess refused;
  EXPECT_FALSE(Start(refused, {QStringLiteral("--pictures"), PathOf(QStringLiteral("missing"))})
                   .contains(QStringLiteral("ready")));
  refused.waitForFinished(10000);  // false when it has ended already
  ASSERT_EQ(refused.state(), QProcess::NotRunning);
  EXPECT_EQ(refused.exitCode(), 2);
  EXPECT_TRUE(refused.readAllStandardError().contains("--pictures: no such folder"));
}

}  // namespace
}  // namespace kiosk
