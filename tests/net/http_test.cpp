#include <gtest/gtest.h>


#include "common/http.h"
#include "common/log.h"
#include "common/state.h"
#include "platform/codepage.h"
#include "support/fifo_release.h"
#include "support/raw_peer.h"
#include "support/store_fixture.h"

namespace kiosk {
namespace {

using store::StoreService;
using test::RawPeer;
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
// The stall outlasts the call (the service's stop ends it), so an answer
// shows that the first attempt was given up. The time-outs leave room for a
// TLS handshake on a busy machine under the sanitizers.
TEST_F(GetWinHttpTest, StallAndDropAreTransportErrorsThatRetry) {
  SetHttpTimeouts({2000, 8000});
  struct Row {
    const char* name;
    std::function<void()> fault;
  };
  const std::vector<Row> rows = {
      {"stall", [&] { Service().Stall(kWaitLoad, 60000, 1); }},
      {"drop", [&] { Service().Drop(kWaitLoad, 1); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QFile::remove(PathOf(DailyLogName(clock_.now.date(), QStringLiteral("_WinHttp"))));
    Service().ClearRequests();
    r.fault();
    EXPECT_TRUE(Post(kWaitLoad, Account()).startsWith(u"count["));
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

// A CA file that is a FIFO (opening it to read waits for a writer): every
// https request, posted or a picture's GET, is refused at once with its
// log line, before anything is sent; plain http needs no CA file.
TEST_F(GetWinHttpTest, ACaFileThatIsAFifoRefusesHttpsAtOnceAndLeavesHttpAlone) {
  const QString ca = PathOf(QStringLiteral("ca.pem"));
  test::FifoRelease fifo({ca});
  ASSERT_TRUE(fifo.ok());
  WriteInstallation(Service().HttpsBaseUrl(), Service().HttpBaseUrl(), ca, QStringLiteral("1"));
  const QString why = QStringLiteral("CA 파일을 쓸 수 없음 (install.ini [Server] CaFile): ") + ca +
                      QStringLiteral(" (일반 파일이 아님)");

  EXPECT_EQ(GetWinHttp(Service().HttpsBaseUrl() + kWaitLoad, Account(), true), u"");
  EXPECT_EQ(LastHttpOutcome().kind, HttpFailure::Tls);
  EXPECT_EQ(LastHttpOutcome().detail, why);
  EXPECT_FALSE(HttpFallbackPermitted(LastHttpOutcome()));
  const HttpGetResult picture = HttpGet(Service().HttpsBaseUrl() + QStringLiteral("/menu_img/1.png"));
  EXPECT_EQ(picture.kind, HttpFailure::Tls);
  EXPECT_EQ(picture.detail, why);
  EXPECT_FALSE(fifo.released()) << "waited on the FIFO for " << fifo.elapsed() << " ms";
  EXPECT_TRUE(Service().Requests().empty());
  EXPECT_EQ(LogLines(QStringLiteral("_WinHttp")),
            (QStringList{QStringLiteral("GetWinHttp ... ") + why, QStringLiteral("HttpGet ... ") + why}));

  EXPECT_TRUE(GetWinHttp(Service().HttpBaseUrl() + kWaitLoad, Account(), true).startsWith(u"count[3]count"));
  EXPECT_EQ(LastHttpOutcome().kind, HttpFailure::None);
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

  // Stalled until the service stops: a failure is the time-out's.
  Service().Stall(QStringLiteral("/menuimag/101.png"), 60000, 1);
  const HttpGetResult stalled = HttpGet(G.m_BaseURL + QStringLiteral("/menuimag/101.png"), {2000, 8000});
  EXPECT_EQ(stalled.kind, HttpFailure::Transport);
  EXPECT_EQ(HttpGet(QStringLiteral("file:///etc/passwd")).kind, HttpFailure::Transport);
}

// A whole reply of a raw peer: status line (of version), headers (a
// Content-Type line for each of contentTypes), the body.
QByteArray HttpReply(const QByteArray& body, const QByteArrayList& contentTypes, int status = 200,
                     const QByteArray& version = "HTTP/1.1") {
  QByteArray head = version + ' ' + QByteArray::number(status) + (status == 200 ? " OK" : " Internal Server Error") +
                    "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
  for (const QByteArray& type : contentTypes) head += "Content-Type: " + type + "\r\n";
  return head + "\r\n" + body;
}

// A reply is read by the first charset its bytes are valid in: the one its
// Content-Type names (the first charset among the headers) when the kiosk
// knows it, the installation's Charset, the other one.
TEST_F(GetWinHttpTest, ReplyCharsetFollowsItsContentType) {
  const QString text = QStringLiteral("title[김치찌개]title 성공");
  const QString failed = QStringLiteral("title[김치찌개]title 실패");
  const QByteArray utf8 = text.toUtf8(), cp949 = ToAnsi(text);
  // Valid UTF-8 and valid code page 949 alike: only the label can tell.
  const QString both = QStringLiteral("결과: 첫성공OK");
  ASSERT_FALSE(FromAnsi(both.toUtf8()).contains(QChar(0xFFFD)));
  struct Row {
    const char* name;
    QByteArrayList contentTypes;
    QByteArray body;
    const char* installed;  // install.ini Charset
    QString expected;
    int status = 200;
    const char* version = "HTTP/1.1";
  };
  const std::vector<Row> rows = {
      {"EUC-KR named, UTF-8 installed", {"text/html; charset=EUC-KR"}, cp949, "UTF-8", text},
      {"quoted lower-case euc-kr", {"text/html; charset=\"euc-kr\""}, cp949, "", text},
      {"CP949 named", {"text/plain;charset=cp949"}, cp949, "UTF-8", text},
      {"UTF-8 named, CP949 installed", {"text/html; charset=UTF-8"}, utf8, "CP949", text},
      {"none named, CP949 installed", {"text/html"}, cp949, "CP949", text},
      {"none named, CP949 bytes, UTF-8 installed", {"text/html"}, ToAnsi(failed), "UTF-8", failed},
      {"no Content-Type, UTF-8 installed", {}, utf8, "UTF-8", text},
      {"unknown charset, CP949 installed", {"text/html; charset=x-unknown"}, cp949, "CP949", text},
      {"an error page too", {"text/html; charset=EUC-KR"}, cp949, "UTF-8", text, 500},
      {"two Content-Types, the first with EUC-KR", {"text/html; charset=euc-kr", "text/html"}, cp949, "UTF-8",
       text},
      {"two Content-Types, the first with UTF-8", {"text/plain; charset=utf-8", "text/html"}, both.toUtf8(), "CP949",
       both},
      {"two Content-Types, the second with UTF-8", {"text/html", "text/plain; charset=utf-8"}, both.toUtf8(), "CP949",
       both},
      {"a byte-order mark, CP949 installed", {"text/html"}, "\xEF\xBB\xBF" + utf8, "CP949", text},
      {"an empty body", {"text/html; charset=EUC-KR"}, "", "UTF-8", ""},
      {"ASCII only", {"text/html"}, "count[3]count", "CP949", "count[3]count"},
      // libcurl takes a status line in any case for one (and reads its status as 200).
      {"a status line in lower case", {"text/html; charset=UTF-8"}, both.toUtf8(), "CP949", both, 200, "http/1.1"},
      {"a status line in mixed case", {"text/html; charset=utf-8"}, both.toUtf8(), "CP949", both, 200, "Http/1.0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    RawPeer peer({RawPeer::Reply(HttpReply(r.body, r.contentTypes, r.status, r.version))});
    ASSERT_TRUE(peer.Start());
    WriteInstallation(QString(), peer.Url(QStringLiteral("http")), QString(), QString(),
                      QString::fromLatin1(r.installed));
    EXPECT_EQ(GetWinHttp(peer.Url(QStringLiteral("http")) + kWaitLoad, Account(), true).toStdString(),
              r.expected.toStdString());
    EXPECT_EQ(LastHttpOutcome().status, r.status);
  }
}

// A character cut off at the very end is forgiven only in the charset that
// reads the reply first (the label's, else the installation's): there it
// keeps a store's reply cut by bytes, but it must not let the other charset
// overrule that reading. UTF-8 with one character cut in the middle often
// reads as CP949 whose only fault is the lone lead byte "성공" leaves at the end.
TEST_F(GetWinHttpTest, ACutAtTheEndIsForgivenOnlyInTheFirstCharset) {
  const QString yes = QStringLiteral("성공");
  auto cutInside = [](const QString& word, int character, int bytes) {
    const QByteArray u = word.toUtf8();
    return u.left(3 * character + 3 - bytes) + u.mid(3 * character + 3);
  };
  // The UTF-8 reading's one fault is in the middle; the CP949 one's at the end.
  QByteArrayList middleCuts;
  for (const auto& [word, character] : {std::pair{u"김치찌개", 0}, {u"찌개김치", 2}, {u"김치주문", 0}})
    middleCuts.append("title[" + cutInside(QString::fromUtf16(word), character, 1) + yes.toUtf8());
  // Cut at the end in UTF-8, and whole as CP949.
  const QByteArray endCut = "title[3]title " + QStringLiteral("명성공찌개").toUtf8().chopped(1);
  for (const QByteArray& body : middleCuts) {
    const QString asCp949 = FromAnsi(body);
    ASSERT_TRUE(asCp949.endsWith(QChar(0xFFFD)) && !FromAnsi(body.chopped(1)).contains(QChar(0xFFFD)));
  }
  ASSERT_FALSE(FromAnsi(endCut).contains(QChar(0xFFFD)));
  struct Row {
    QByteArrayList contentTypes;
    QByteArray body;
    const char* installed;
  };
  std::vector<Row> rows;
  for (const QByteArray& body : middleCuts + QByteArrayList{endCut}) {
    rows.push_back({{"text/html; charset=UTF-8"}, body, "CP949"});
    rows.push_back({{"text/html"}, body, "UTF-8"});
    rows.push_back({{"text/html; charset=x-unknown"}, body, "UTF-8"});
  }
  for (const Row& r : rows) {
    SCOPED_TRACE(r.contentTypes.join(", ").toStdString() + " / installed " + r.installed + " / " +
                 r.body.toHex().toStdString());
    RawPeer peer({RawPeer::Reply(HttpReply(r.body, r.contentTypes))});
    ASSERT_TRUE(peer.Start());
    WriteInstallation(QString(), peer.Url(QStringLiteral("http")), QString(), QString(),
                      QString::fromLatin1(r.installed));
    const QString reply = GetWinHttp(peer.Url(QStringLiteral("http")) + kWaitLoad, Account(), true);
    EXPECT_EQ(reply.toStdString(), QString::fromUtf8(r.body).toStdString());
    EXPECT_TRUE(reply.contains(yes));
  }
}

// Only the headers before the body label it: a chunked reply's trailer may
// carry a Content-Type too, and libcurl hands it over as a header line.
TEST_F(GetWinHttpTest, AContentTypeInTheTrailerIsNoLabel) {
  // Valid UTF-8 and valid code page 949 alike: only the label can tell.
  const QString both = QStringLiteral("결과: 첫성공OK");
  const QByteArray body = both.toUtf8();
  auto chunked = [&](const QByteArray& head, const QByteArray& trailer) {
    return "HTTP/1.1 200 OK\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n" + head + "\r\n" +
           QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n" + trailer + "\r\n";
  };
  struct Row {
    const char* name;
    QByteArray reply;
    const char* installed;
    QString expected;
  };
  const std::vector<Row> rows = {
      {"no label before the body", chunked("Content-Type: text/html\r\n", "Content-Type: text/html; charset=utf-8\r\n"),
       "CP949", FromAnsi(body)},
      {"no Content-Type before the body", chunked("", "Content-Type: text/html; charset=utf-8\r\n"), "CP949",
       FromAnsi(body)},
      {"the head's label holds", chunked("Content-Type: text/html; charset=utf-8\r\n", "Content-Type: text/html; charset=euc-kr\r\n"),
       "CP949", both},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    RawPeer peer({RawPeer::Reply(r.reply)});
    ASSERT_TRUE(peer.Start());
    WriteInstallation(QString(), peer.Url(QStringLiteral("http")), QString(), QString(),
                      QString::fromLatin1(r.installed));
    EXPECT_EQ(GetWinHttp(peer.Url(QStringLiteral("http")) + kWaitLoad, Account(), true).toStdString(),
              r.expected.toStdString());
  }
}

// Through TLS from the store: a label is believed only when the bytes are
// valid in it, a character cut off at the very end aside; otherwise, and
// when the reply names no charset or one the kiosk does not know, the
// installation's Charset or else the other one reads it.
TEST_F(GetWinHttpTest, ReplyCharsetLabelsAreBelievedOnlyWhenTheBytesFit) {
  const QString text = QStringLiteral("title[김치찌개]title 성공");
  const QString failed = QStringLiteral("title[김치찌개]title 실패");
  const QByteArray utf8 = text.toUtf8(), cp949 = ToAnsi(text);
  const QChar cut(0xFFFD);
  struct Row {
    QByteArray contentType, body;
    const char* installed;  // install.ini Charset
    QString expected;
  };
  std::vector<Row> rows;
  // Every label that names this code page, with CP949 bytes and UTF-8 installed.
  for (const char* label :
       {"euc-kr", "EUC-KR", "cseuckr", "csksc56011987", "iso-ir-149", "korean", "Korean", "ks_c_5601-1987",
        "KS_C_5601-1987", "ks_c_5601-1989", "ksc5601", "ksc_5601", "windows-949", "Windows-949", "x-windows-949",
        "euckr", "EUCKR", "euc_kr", "EUC_KR", "cp949", "CP949", "\"ks_c_5601-1987\"", " windows-949 ",
        "\" euc_kr \"", "\"X-Windows-949\""})
    rows.push_back({"text/html; charset=" + QByteArray(label), cp949, "UTF-8", text});
  rows.push_back({"text/html;charset=EUC_KR;format=flowed", cp949, "UTF-8", text});
  rows.push_back({"text/html; Charset=ks_c_5601-1987 ", cp949, "", text});
  // UTF-8 labels over UTF-8 bytes with CP949 installed.
  for (const char* label : {"utf-8", "UTF-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8", "Unicode20UTF8",
                            "x-unicode20utf8", "\"utf-8\"", " \"UTF-8\" "})
    rows.push_back({"text/html; charset=" + QByteArray(label), utf8, "CP949", text});
  // A label the bytes contradict yields to the other charset, whichever is installed.
  rows.push_back({"text/html; charset=UTF-8", cp949, "CP949", text});
  rows.push_back({"text/html; charset=utf8", cp949, "CP949", text});
  rows.push_back({"text/html; charset=ks_c_5601-1987", utf8, "UTF-8", text});
  rows.push_back({"text/html; charset=UTF-8", cp949, "UTF-8", text});
  rows.push_back({"text/html; charset=euc-kr", failed.toUtf8(), "CP949", failed});
  // No label, or one the kiosk does not know.
  rows.push_back({"text/html", cp949, "CP949", text});
  rows.push_back({"text/html; charset=iso-8859-1", cp949, "CP949", text});
  // A reply cut off inside its last character: the cut one is lost, not the text.
  rows.push_back({"text/html; charset=euc-kr", ToAnsi(text + QStringLiteral(" 김")).chopped(1), "", text + u' ' + cut});
  rows.push_back({"text/html; charset=ks_c_5601-1987", ToAnsi(failed + QStringLiteral(" 김")).chopped(1), "UTF-8",
                  failed + u' ' + cut});
  rows.push_back({"text/html; charset=utf-8", (text + QStringLiteral("김")).toUtf8().chopped(1), "CP949",
                  text + cut + cut});
  rows.push_back({"text/html; charset=UTF-8", (failed + QStringLiteral("김")).toUtf8().chopped(2), "CP949",
                  failed + cut});
  rows.push_back({"text/html", (text + QStringLiteral("김")).toUtf8().chopped(1), "CP949", text + cut + cut});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.contentType.toStdString() + " / installed " + r.installed);
    WriteInstallation(Service().HttpsBaseUrl(), Service().HttpBaseUrl(), Pki().caFile, QString(),
                      QString::fromLatin1(r.installed));
    store::Fault reply;
    reply.body = r.body;
    reply.contentType = r.contentType.toStdString();
    reply.times = 1;
    Service().SetFault(kWaitLoad, reply);
    EXPECT_EQ(Post(kWaitLoad, Account()).toStdString(), r.expected.toStdString());
    EXPECT_EQ(LastHttpOutcome().kind, HttpFailure::None);
  }
}

// Bytes valid in neither charset are read by the one in which fewer of them
// are bad: a character cut in the middle of the text, as a store's own text
// cut by bytes comes, loses only itself.
TEST_F(GetWinHttpTest, BytesValidInNeitherAreReadByTheOneWithFewerBadBytes) {
  const QString yes = QStringLiteral("성공"), no = QStringLiteral("실패");
  const QChar bad(0xFFFD);
  // 김치찌개 cut inside its last character.
  const QString dish = QStringLiteral("title[김치찌"), last = QStringLiteral("개"), after = QStringLiteral("]title ");
  const QByteArray cp949Cut = ToAnsi(dish) + ToAnsi(last).left(1) + ToAnsi(after);
  const QByteArray utf8Cut = dish.toUtf8() + last.toUtf8().left(2) + after.toUtf8();
  const QString cp949CutText = dish + bad + after, utf8CutText = dish + bad + bad + after;
  struct Row {
    QByteArray contentType, body;
    const char* installed;
    QString expected;
  };
  const std::vector<Row> rows = {
      {"text/html; charset=UTF-8", ToAnsi(yes) + "\xff", "CP949", yes + bad},
      {"text/html; charset=EUC-KR", yes.toUtf8() + "\xff", "UTF-8", yes + bad},
      {"text/html; charset=euc-kr", cp949Cut + ToAnsi(yes), "", cp949CutText + yes},
      {"text/html; charset=ks_c_5601-1987", cp949Cut + ToAnsi(no), "UTF-8", cp949CutText + no},
      {"text/html", cp949Cut + ToAnsi(no), "UTF-8", cp949CutText + no},
      {"text/html; charset=utf-8", utf8Cut + yes.toUtf8(), "CP949", utf8CutText + yes},
      {"text/html", utf8Cut + no.toUtf8(), "CP949", utf8CutText + no},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.contentType.toStdString() + " / installed " + r.installed);
    WriteInstallation(Service().HttpsBaseUrl(), QString(), Pki().caFile, QString(), QString::fromLatin1(r.installed));
    store::Fault reply;
    reply.body = r.body;
    reply.contentType = r.contentType.toStdString();
    reply.times = 1;
    Service().SetFault(kWaitLoad, reply);
    EXPECT_EQ(Post(kWaitLoad, Account()).toStdString(), r.expected.toStdString());
  }
}

// The 15-second polls would repeat it: the first overruling of a label in a
// run is logged with the charset that read the reply, later ones of the same
// label are not.
TEST_F(GetWinHttpTest, AnOverruledLabelIsLoggedOnceARun) {
  const QByteArray cp949 = ToAnsi(QStringLiteral("count[3]count 성공"));
  const QByteArray utf8 = QStringLiteral("count[3]count 성공").toUtf8();
  WriteInstallation(Service().HttpsBaseUrl(), QString(), Pki().caFile, QString(), QStringLiteral("CP949"));
  auto post = [&](const QByteArray& contentType, const QByteArray& body) {
    store::Fault reply;
    reply.body = body;
    reply.contentType = contentType.toStdString();
    reply.times = 1;
    Service().SetFault(kWaitLoad, reply);
    EXPECT_TRUE(Post(kWaitLoad, Account()).contains(u"성공")) << contentType.toStdString();
  };
  post("text/html; charset=x-unicode20utf8", cp949);
  post("text/html; charset=X-Unicode20UTF8", cp949);
  post("text/html; charset=x-unicode20utf8", cp949);
  post("text/html; charset=x-unicode20utf8", utf8);  // believed: nothing to say
  post("text/html; charset=unicode11utf8", cp949);
  post("text/html", cp949);
  // The label names the installation's Charset, the bytes are the other one.
  post("text/html; charset=korean", utf8);
  post("text/html; charset=korean", utf8);
  const QString address = G.m_BaseURL + kWaitLoad;
  EXPECT_EQ(LogLines(QStringLiteral("_WinHttp")).join(u'\n').toStdString(),
            QStringList({QStringLiteral("GetWinHttp ... 응답의 charset=x-unicode20utf8 이 본문과 맞지 않아 CP949로 읽음: ") +
                             address,
                         QStringLiteral("GetWinHttp ... 응답의 charset=unicode11utf8 이 본문과 맞지 않아 CP949로 읽음: ") +
                             address,
                         QStringLiteral("GetWinHttp ... 응답의 charset=korean 이 본문과 맞지 않아 UTF-8로 읽음: ") +
                             address})
                .join(u'\n')
                .toStdString());
}

// A reply larger than the cap is given up while it comes in, whether its
// size is announced or not, and counts as a transport failure: three
// attempts, each logged, and "" for the caller. A reply of exactly the cap
// is taken.
TEST_F(GetWinHttpTest, RepliesOverTheCapAreGivenUpWhileReceiving) {
  const qint64 cap = qint64(32) << 20;  // 32 MiB
  const qint64 huge = qint64(100) << 20;
  struct Row {
    const char* name;
    QByteArray head;
  };
  const std::vector<Row> rows = {
      {"announced", "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(huge) + "\r\n\r\n"},
      {"until the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QFile::remove(PathOf(DailyLogName(clock_.now.date(), QStringLiteral("_WinHttp"))));
    RawPeer peer({RawPeer::Reply(r.head, huge)});
    ASSERT_TRUE(peer.Start());
    const QString address = peer.Url(QStringLiteral("http")) + kWaitLoad;
    EXPECT_EQ(GetWinHttp(address, Account(), true), u"");
    EXPECT_EQ(LastHttpOutcome().kind, HttpFailure::Transport);
    EXPECT_EQ(LastHttpOutcome().attempts, 3);
    const auto connections = peer.Connections(3, 10000);
    ASSERT_EQ(connections.size(), 3u);
    for (const auto& c : connections) {
      EXPECT_TRUE(c.clientClosed);
      EXPECT_LT(c.sentBytes, cap + (qint64(8) << 20)) << "read on after the cap";
    }
    const QStringList lines = LogLines(QStringLiteral("_WinHttp"));
    EXPECT_EQ(CountLines(lines, QStringLiteral("e)lib_misc->GetWinHttp[Erl:=4, Eno:=23]")), 3);
    EXPECT_TRUE(lines.contains(QStringLiteral("   reply larger than 33554432 bytes"))) << lines.join(u'\n').toStdString();
    EXPECT_EQ(CountLines(lines, QStringLiteral("GetWinHttp ... <실패2>: 0ms 걸림. ") + address), 3);
    EXPECT_EQ(CountLines(lines, QStringLiteral("GetWinHttp ... 재시도")), 2);
  }

  RawPeer exact({RawPeer::Reply("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(cap) + "\r\n\r\n", cap)});
  ASSERT_TRUE(exact.Start());
  EXPECT_EQ(GetWinHttp(exact.Url(QStringLiteral("http")) + kWaitLoad, Account(), true).size(), cap);
  EXPECT_EQ(LastHttpOutcome().kind, HttpFailure::None);
}

TEST_F(GetWinHttpTest, PicturesOverTheirCapAreGivenUp) {
  const qint64 cap = qint64(8) << 20;  // 8 MiB
  RawPeer peer({RawPeer::Reply("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n",
                               qint64(100) << 20),
                RawPeer::Reply("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(cap) + "\r\n\r\n", cap)});
  ASSERT_TRUE(peer.Start());
  const HttpGetResult big = HttpGet(peer.Url(QStringLiteral("http")) + QStringLiteral("/menuimag/101.png"));
  EXPECT_EQ(big.kind, HttpFailure::Transport);
  EXPECT_TRUE(big.body.isEmpty());
  EXPECT_EQ(big.detail, u"reply larger than 8388608 bytes");
  const auto first = peer.Connections(1, 10000);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_LT(first[0].sentBytes, cap + (qint64(8) << 20));
  EXPECT_EQ(HttpGet(peer.Url(QStringLiteral("http")) + QStringLiteral("/menuimag/101.png")).body.size(), cap);
}

// Where a second copy of a request would count twice, a failed attempt is
// sent again only when its request never left: no connection, or none that
// got through its TLS handshake. The default keeps three attempts.
TEST_F(GetWinHttpTest, OnlyUnsentRequestsAreSentAgainWhenAskedSo) {
  SetHttpTimeouts({2000, 8000});  // room for a handshake on a busy machine
  RawPeer silentTls({RawPeer::Silent()});
  ASSERT_TRUE(silentTls.Start());
  struct Row {
    const char* name;
    std::function<QString()> setUp;  // the base address to post to
    int attemptsOnce, attemptsDefault;
    size_t arrived;  // requests the service received per call
  };
  const std::vector<Row> rows = {
      {"refused", [&] { return RefusedBaseUrl(); }, 3, 3, 0},
      {"certificate", [&] {
         WriteInstallation(Service().HttpsBaseUrl(), QString(), Pki().otherCaFile);
         return Service().HttpsBaseUrl();
       }, 3, 3, 0},
      {"silent handshake", [&] { return silentTls.Url(QStringLiteral("https")); }, 3, 3, 0},
      {"stalled after the request", [&] {
         Service().Stall(kWaitLoad, 60000);  // until the service stops
         return Service().HttpsBaseUrl();
       }, 1, 3, 1},
      {"dropped after the request", [&] {
         Service().Drop(kWaitLoad);
         return Service().HttpsBaseUrl();
       }, 1, 3, 1},
  };
  for (const Row& r : rows) {
    for (const Resend resend : {Resend::OnlyUnsent, Resend::AfterTransportErrors}) {
      const bool once = resend == Resend::OnlyUnsent;
      SCOPED_TRACE(std::string(r.name) + (once ? " once" : " default"));
      Service().ClearFaults();
      Service().ClearRequests();
      WriteInstallation(Service().HttpsBaseUrl(), Service().HttpBaseUrl(), Pki().caFile);
      QFile::remove(PathOf(DailyLogName(clock_.now.date(), QStringLiteral("_WinHttp"))));
      const QString base = r.setUp();
      EXPECT_EQ(GetWinHttp(base + kWaitLoad, Account(), true, resend), u"");
      const int attempts = once ? r.attemptsOnce : r.attemptsDefault;
      EXPECT_EQ(LastHttpOutcome().attempts, attempts);
      EXPECT_EQ(Service().Requests().size(), r.arrived * size_t(attempts));
      const QStringList lines = LogLines(QStringLiteral("_WinHttp"));
      EXPECT_EQ(CountLines(lines, QStringLiteral("GetWinHttp ... <실패2>")), attempts);
      EXPECT_EQ(CountLines(lines, QStringLiteral("GetWinHttp ... 재시도")), attempts - 1);
    }
  }
}

}  // namespace
}  // namespace kiosk
