#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "common/http.h"
#include "common/log.h"
#include "common/state.h"
#include "platform/codepage.h"
#include "support/store_fixture.h"

namespace kiosk {
namespace {

using store::StoreService;
using test::StoreTest;

const QString kWaitLoad = QStringLiteral("/program/WaitLoad.php");

class GetWinHttpTest : public StoreTest {
 protected:
  QString Post(const QString& path, const FormBody& body) { return GetWinHttp(G.m_BaseURL + path, body, true); }
  FormBody Account() const { return FormBody(G.m_LoginID, G.m_LoginPassword); }
  int CountLines(const QStringList& lines, const QString& start) const {
    int n = 0;
    for (const QString& l : lines) n += l.startsWith(start);
    return n;
  }
};

TEST_F(GetWinHttpTest, Status200ReturnsTheReplyAndLogsNothing) {
  Service().OverrideReply(kWaitLoad, QString());
  EXPECT_EQ(Post(kWaitLoad, Account()), u"");
  EXPECT_EQ(LastHttpOutcome().kind, HttpFailure::None);
  EXPECT_EQ(LastHttpOutcome().status, 200);
  EXPECT_TRUE(LogLines(QStringLiteral("_WinHttp")).isEmpty());

  Service().ClearFaults();
  EXPECT_TRUE(Post(kWaitLoad, Account()).startsWith(u"count[3]count"));
}

TEST_F(GetWinHttpTest, SendsTheHeadersAndTheRawBody) {
  FormBody body = Account();
  body.Field(QStringLiteral("menu"), QStringLiteral("a+b c%20&x"));
  Post(kWaitLoad, body);
  const auto requests = Service().Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].scheme, u"https");
  EXPECT_EQ(requests[0].method, u"POST");
  EXPECT_EQ(requests[0].userAgent, u"Firefox 3.6.4");
  EXPECT_EQ(requests[0].contentType, u"application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].text, u"ID=demo&PassWord=demo1234&menu=a+b c%20&x");
}

TEST_F(GetWinHttpTest, Status500IsLoggedOnceAndReturnedWithoutRetry) {
  Service().Fail500(kWaitLoad, QStringLiteral("<h1>서버 오류</h1>"));
  EXPECT_EQ(Post(kWaitLoad, Account()), u"<h1>서버 오류</h1>");
  EXPECT_EQ(LastHttpOutcome().kind, HttpFailure::Status);
  EXPECT_EQ(LastHttpOutcome().status, 500);
  EXPECT_EQ(Service().Requests().size(), 1u);
  const QStringList lines = LogLines(QStringLiteral("_WinHttp"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], u"GetWinHttp ... <실패> (500): 0ms 걸림. (Internal Server Error)");
  EXPECT_EQ(lines[1], G.m_BaseURL + kWaitLoad + QStringLiteral("?ID=demo&PassWord=********"));
}

TEST_F(GetWinHttpTest, RefusedConnectionIsTriedThreeTimes) {
  G.m_BaseURL = RefusedBaseUrl();
  EXPECT_EQ(Post(kWaitLoad, Account()), u"");
  EXPECT_EQ(LastHttpOutcome().kind, HttpFailure::Transport);
  EXPECT_EQ(LastHttpOutcome().attempts, 3);
  const QStringList lines = LogLines(QStringLiteral("_WinHttp"));
  EXPECT_EQ(CountLines(lines, QStringLiteral("e)lib_misc->GetWinHttp[Erl:=4, Eno:=7]")), 3);
  EXPECT_EQ(CountLines(lines, QStringLiteral("GetWinHttp ... <실패2>: 0ms 걸림. ") + G.m_BaseURL + kWaitLoad +
                                  QStringLiteral("?ID=demo&PassWord=********")),
            3);
  EXPECT_EQ(CountLines(lines, QStringLiteral("GetWinHttp ... 재시도")), 2);
}

// A stalled or dropped first attempt is given up and the second one answers.
TEST_F(GetWinHttpTest, StallAndDropAreTransportErrorsThatRetry) {
  SetHttpTimeouts({200, 200, 200, 200});
  struct Row {
    const char* name;
    std::function<void()> fault;
  };
  const std::vector<Row> rows = {
      {"stall", [&] { Service().Stall(kWaitLoad, 5000, 1); }},
      {"drop", [&] { Service().Drop(kWaitLoad, 1); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QFile::remove(PathOf(DailyLogName(clock_.now.date(), QStringLiteral("_WinHttp"))));
    Service().ClearRequests();
    r.fault();
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(Post(kWaitLoad, Account()).startsWith(u"count["));
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(LastHttpOutcome().kind, HttpFailure::None);
    EXPECT_EQ(LastHttpOutcome().attempts, 2);
    EXPECT_EQ(Service().Requests().size(), 2u);
    const QStringList lines = LogLines(QStringLiteral("_WinHttp"));
    EXPECT_EQ(CountLines(lines, QStringLiteral("e)lib_misc->GetWinHttp")), 1);
    EXPECT_EQ(CountLines(lines, QStringLiteral("GetWinHttp ... <실패2>")), 1);
    EXPECT_EQ(CountLines(lines, QStringLiteral("GetWinHttp ... 재시도")), 1);
  }
}

TEST_F(GetWinHttpTest, APasswordWithAmpersandNeverReachesTheLog) {
  const QString password = QStringLiteral("pa&ss=w&rd");
  Service().UpdateData([&](store::StoreData& d) { d.password = password; });
  G.m_LoginPassword = password;
  Service().Fail500(kWaitLoad, QStringLiteral("down"));
  Post(kWaitLoad, Account());
  G.m_BaseURL = RefusedBaseUrl();
  Post(kWaitLoad, Account());
  const QString log = LogText(QStringLiteral("_WinHttp"));
  EXPECT_TRUE(log.contains(u"ID=demo&PassWord=********\r\n"));
  EXPECT_FALSE(log.contains(u"ss=w")) << log.toStdString();
  EXPECT_FALSE(log.contains(u"w&rd")) << log.toStdString();
  // The service still got the password whole and accepted it.
  ASSERT_FALSE(Service().Requests().empty());
  EXPECT_EQ(Service().Requests()[0].text, u"ID=demo&PassWord=pa&ss=w&rd");
  Service().ClearFaults();
  G.m_BaseURL = Service().HttpsBaseUrl();
  EXPECT_TRUE(Post(kWaitLoad, Account()).startsWith(u"count["));
}

TEST_F(GetWinHttpTest, AMissingAddressFailsAtOnceWithOneLine) {
  G.m_BaseURL.clear();
  EXPECT_EQ(Post(kWaitLoad, Account()), u"");
  EXPECT_EQ(LastHttpOutcome().kind, HttpFailure::Transport);
  const QStringList general = LogLines();
  ASSERT_EQ(general.size(), 1);
  EXPECT_TRUE(general[0].contains(u"install.ini [Server] BaseUrl")) << general[0].toStdString();
  EXPECT_TRUE(LogLines(QStringLiteral("_WinHttp")).isEmpty());
  EXPECT_TRUE(Service().Requests().empty());
}

TEST_F(GetWinHttpTest, TlsFailuresAreTheirOwnKindAndForbidTheFallback) {
  WriteInstallation(Service().HttpsBaseUrl(), Service().HttpBaseUrl(), Pki().otherCaFile, QStringLiteral("1"));
  EXPECT_EQ(Post(kWaitLoad, Account()), u"");
  EXPECT_EQ(LastHttpOutcome().kind, HttpFailure::Tls);
  EXPECT_FALSE(HttpFallbackPermitted(LastHttpOutcome()));

  // The right CA, but a certificate for another host name.
  store::ServiceOptions options;
  options.certFile = Pki().wrongHostCert;
  options.keyFile = Pki().wrongHostKey;
  StoreService wrongHost(Service().Data(), options);
  ASSERT_TRUE(wrongHost.Start());
  WriteInstallation(wrongHost.HttpsBaseUrl(), wrongHost.HttpBaseUrl(), Pki().caFile, QStringLiteral("1"));
  EXPECT_EQ(GetWinHttp(wrongHost.HttpsBaseUrl() + kWaitLoad, Account(), true), u"");
  EXPECT_EQ(LastHttpOutcome().kind, HttpFailure::Tls);
  EXPECT_FALSE(HttpFallbackPermitted(LastHttpOutcome()));
  EXPECT_TRUE(wrongHost.Requests().empty());
  EXPECT_TRUE(Service().Requests().empty());

  // No CA file: the system store alone does not know the test CA.
  WriteInstallation(Service().HttpsBaseUrl(), Service().HttpBaseUrl(), QString());
  EXPECT_EQ(Post(kWaitLoad, Account()), u"");
  EXPECT_EQ(LastHttpOutcome().kind, HttpFailure::Tls);
}

TEST_F(GetWinHttpTest, FallbackNeedsTheFlagAndAnHttpAddress) {
  HttpOutcome refused;
  refused.kind = HttpFailure::Transport;
  struct Row {
    QString httpBase, flag;
    bool permitted;
  };
  const std::vector<Row> rows = {
      {Service().HttpBaseUrl(), QString(), false},
      {Service().HttpBaseUrl(), QStringLiteral("0"), false},
      {Service().HttpBaseUrl(), QStringLiteral("true"), false},
      {Service().HttpBaseUrl(), QStringLiteral("1"), true},
      {QString(), QStringLiteral("1"), false},
      // An https address in the http key is no http fallback.
      {Service().HttpsBaseUrl(), QStringLiteral("1"), false},
  };
  for (const Row& r : rows) {
    WriteInstallation(Service().HttpsBaseUrl(), r.httpBase, Pki().caFile, r.flag);
    EXPECT_EQ(HttpFallbackPermitted(refused), r.permitted) << r.httpBase.toStdString() << " " << r.flag.toStdString();
  }
}

TEST_F(GetWinHttpTest, Cp949OnTheWire) {
  store::ServiceOptions options;
  options.charset = store::Charset::Cp949;
  StoreService legacy(Service().Data(), options);
  ASSERT_TRUE(legacy.Start());
  WriteInstallation(QString(), legacy.HttpBaseUrl(), QString(), QString(), QStringLiteral("CP949"));
  FormBody body = Account();
  body.Field(QStringLiteral("category"), QStringLiteral("전체"));
  const QString reply = GetWinHttp(legacy.HttpBaseUrl() + QStringLiteral("/Admin/menuloading1.php"), body, true);
  EXPECT_TRUE(reply.contains(u"title[김치찌개]title"));
  ASSERT_EQ(legacy.Requests().size(), 1u);
  EXPECT_EQ(legacy.Requests()[0].body, ToAnsi(QStringLiteral("ID=demo&PassWord=demo1234&category=전체")));
}

TEST_F(GetWinHttpTest, HttpGetFetchesBytesWithinItsLimits) {
  const HttpGetResult picture = HttpGet(G.m_BaseURL + QStringLiteral("/menuimag/101.png"));
  EXPECT_TRUE(picture.ok());
  EXPECT_TRUE(picture.body.startsWith("\x89PNG\r\n\x1a\n"));

  const HttpGetResult missing = HttpGet(G.m_BaseURL + QStringLiteral("/menuimag/205.png"));
  EXPECT_EQ(missing.kind, HttpFailure::Status);
  EXPECT_EQ(missing.status, 404);

  Service().Stall(QStringLiteral("/menuimag/101.png"), 5000, 1);
  QElapsedTimer timer;
  timer.start();
  const HttpGetResult stalled = HttpGet(G.m_BaseURL + QStringLiteral("/menuimag/101.png"), {200, 200, 300});
  EXPECT_EQ(stalled.kind, HttpFailure::Transport);
  EXPECT_LT(timer.elapsed(), 2000);
  EXPECT_EQ(HttpGet(QStringLiteral("file:///etc/passwd")).kind, HttpFailure::Transport);
}

}  // namespace
}  // namespace kiosk
