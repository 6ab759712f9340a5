/*
 * Tests for the store service that StoreTest provides through Service(). It answers each page the
 * kiosk posts to with the tags the kiosk reads, keeps registrations and serves pictures from its
 * data or from a folder. It can also be told to fail or override a page for a set number of
 * requests. Post builds the demo account's FormBody with any extra fields and sends it through
 * GetWinHttp to G.m_BaseURL, so each request goes through the kiosk's own transport and is
 * recorded by the service. Requests and registrations build up within a test, which is why later
 * checks count the earlier calls.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/http.h"
#include "common/reply.h"
#include "common/state.h"
#include "common/store_pages.h"
#include "support/store_fixture.h"

namespace kiosk {
namespace {

using test::StoreTest;

// Turns a page constant into a QString to join to a base address.
QString P(const char16_t* page) { return QString::fromUtf16(page); }

class StoreServiceTest : public StoreTest {
 protected:
  // Fields are added after ID and PassWord in the order given. The password argument lets a case
  // send a wrong one while keeping the demo ID.
  QString Post(const char16_t* page, const std::vector<std::pair<QString, QString>>& fields = {},
               const QString& password = QStringLiteral("demo1234")) {
    FormBody body(QStringLiteral("demo"), password);
    for (const auto& [name, value] : fields) body.Field(name, value);
    return GetWinHttp(G.m_BaseURL + P(page), body, true);
  }
};

// Each row checks substrings only, so extra tags in a reply never fail it.
TEST_F(StoreServiceTest, AnswersEveryPageWithTheTagsTheKioskReads) {
  struct Row {
    const char16_t* page;
    std::vector<std::pair<QString, QString>> fields;
    QStringList expected;
  };
  const std::vector<Row> rows = {
      {페이지::logins, {}, {"성공", "번호[1024]번호", "storename[데모 식당]storename"}},
      {페이지::waitloading,
       {},
       {"WaitApp_010hide[N]", "WaitTableCountYN[Y]", "WaitYN[Y]", "WaitMaskingYN[N]", "WaitTableBSkip1[N]",
        "WaitDirectin[N]"}},
      {페이지::WaitLoad,
       {},
       {"count[3]count", "time[21분]time", "persontypes[2]", "waitnotpersonuseYN[N]", "WaitMenu[Y]",
        "WaitTableCount[4]", "waitText[", "WaitSCM["}},
      {페이지::functioncheck, {}, {"opentime[00]opentime", "closetime[24]", "opentimeM[00]", "closetimeM[00]"}},
      {페이지::categoryloading, {}, {"<menubrr>num[1]num category[식사]category", " YN[Y]YN foldYN[N]foldYN"}},
      {페이지::menuloading1, {{"category", "전체"}}, {"num[101]num", "num[007]num", "printtext[주방;;]printtext"}},
      {페이지::menuloading3, {{"checktypes", ""}}, {"<mainmenuname>식사</mainmenuname>", " !2!!!101@2@@@"}},
      {페이지::logoexistCheck, {{"logonum", "1024"}}, {"있음"}},
      {페이지::menuexistCheck, {{"menunum", "7"}}, {"있음"}},
  };
  for (const Row& r : rows) {
    const QString reply = Post(r.page, r.fields);
    for (const QString& e : r.expected) EXPECT_TRUE(reply.contains(e)) << P(r.page).toStdString() << ": " << e.toStdString();
  }
  // The pages read the raw body: a wrong password gets no tags and no "성공".
  EXPECT_FALSE(Post(페이지::logins, {}, QStringLiteral("wrong")).contains(u"성공"));
  // A wrong password also gets none of the switch tags.
  EXPECT_FALSE(Post(페이지::waitloading, {}, QStringLiteral("wrong")).contains(u"WaitYN["));
  // The existence checks answer without "있음" for menu 205, which the catalogue lists without a
  // picture, and for logo number 7.
  EXPECT_FALSE(Post(페이지::menuexistCheck, {{"menunum", "205"}}).contains(u"있음"));
  EXPECT_FALSE(Post(페이지::logoexistCheck, {{"logonum", "7"}}).contains(u"있음"));
  // A category other than "전체" gives only its menus.
  const QString drinks = Post(페이지::menuloading1, {{"category", "사이드"}});
  // Five records come back for that category, not the whole catalogue. The count is a string,
  // hence u"5".
  EXPECT_EQ(CountDelimiters(drinks, QStringLiteral("<menubrr>")), u"5");
}

// A registration with a phone number already kept gets "이미" and no "성공". A different number is
// accepted.
TEST_F(StoreServiceTest, KeepsRegistrationsAndRefusesANumberTwice) {
  auto registration = [&](const char* phone) {
    return Post(페이지::QuandrelP, {{"personcount", "<persontype>0</persontype><totalcount>2</totalcount>"},
                                   {"phone", phone},
                                   {"menu", QibEncodeAA(QStringLiteral("a+b&c"))},
                                   {"table", "N"},
                                   {"name", ""}});
  };
  EXPECT_TRUE(registration("01012345678").contains(u"성공"));
  const QString again = registration("01012345678");
  EXPECT_TRUE(again.contains(u"이미"));
  EXPECT_FALSE(again.contains(u"성공"));
  EXPECT_TRUE(registration("01099998888").contains(u"성공"));
  const auto regs = Service().Registrations();
  ASSERT_EQ(regs.size(), 2u);
  EXPECT_EQ(regs[0].phone, u"01012345678");
  EXPECT_EQ(regs[0].personcount, u"<persontype>0</persontype><totalcount>2</totalcount>");
  // The menu field is kept as sent, in encoded form: "a+b&c" becomes "a플랏뚜ㅋb!123!c".
  EXPECT_EQ(regs[0].menu, u"a플랏뚜ㅋb!123!c");
  EXPECT_EQ(regs[0].table, u"N");
  // Each registration adds a waiting team.
  const QString waiting = Post(페이지::WaitLoad);
  // The demo starts with three teams waiting, and two registrations make five. Both times fit
  // seven minutes a team: 3×7 is 21 and 5×7 is 35.
  EXPECT_TRUE(waiting.contains(u"count[5]count")) << waiting.toStdString();
  EXPECT_TRUE(waiting.contains(u"time[35분]time")) << waiting.toStdString();
}

// A number without a picture gets 404 and an empty body, which startsWith of an empty array
// accepts.
TEST_F(StoreServiceTest, ServesPicturesAndPages) {
  struct Row {
    QString path;
    long status;
    QByteArray start;
  };
  const std::vector<Row> rows = {
      {P(페이지::logoimag) + QStringLiteral("1024") + P(페이지::logoimag_끝), 200, "\x89PNG"},
      {P(페이지::logoimag) + QStringLiteral("7") + P(페이지::logoimag_끝), 404, {}},
      {P(페이지::menuimag) + QStringLiteral("007.png"), 200, "\x89PNG"},
      {P(페이지::menuimag) + QStringLiteral("205.png"), 404, {}},
      {P(페이지::details_Info1), 200, "<!DOCTYPE html>"},
      {P(페이지::details_Info2), 200, "<!DOCTYPE html>"},
  };
  for (const Row& r : rows) {
    const HttpGetResult got = HttpGet(G.m_BaseURL + r.path);
    EXPECT_EQ(got.status, r.status) << r.path.toStdString();
    EXPECT_TRUE(got.body.startsWith(r.start)) << r.path.toStdString();
  }
  // The base in G.m_BaseURL and the service's HttpBaseUrl serve the same bytes for one picture.
  EXPECT_EQ(HttpGet(G.m_BaseURL + P(페이지::menuimag) + QStringLiteral("101.png")).body,
            HttpGet(Service().HttpBaseUrl() + P(페이지::menuimag) + QStringLiteral("101.png")).body);
}

// --pictures: a folder's files served as they are, whatever they hold. The
// demo store's menus in catalogue order: 101-108, 201-205 (205 without a
// picture), 301-306, 007, 901 (without).
TEST_F(StoreServiceTest, ServesAPictureFoldersFilesAsTheyAre) {
  QDir folder(PathOf(QStringLiteral("photos")));
  ASSERT_TRUE(folder.mkpath(QStringLiteral("sub")));
  auto put = [&](const QString& name, const QByteArray& bytes) {
    QFile f(folder.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  // A JPEG under a .png name, as stores upload them; any bytes at all go out unchanged.
  const char raw[] = "\xFF\xD8\xFF\xE0 a JPEG's bytes\0 and more";
  // Subtracting one drops only the terminating null, so the embedded "\0" and the bytes after it
  // stay in the body.
  const QByteArray jpeg(raw, sizeof raw - 1);
  // A file named after a menu code belongs to that menu whatever its extension, and logo.bmp
  // becomes the store logo. The remaining top-level files are dealt out in turn, a-first then
  // b-second, to menus without their own file. The hidden file and the one under sub are never
  // served, since 102 gets "first" and the turn has only two files.
  put(QStringLiteral("101.png"), jpeg);
  put(QStringLiteral("007.gif"), "GIF89a of menu 007");
  put(QStringLiteral("logo.bmp"), "BM the logo");
  put(QStringLiteral("b-second.jpg"), "second");
  put(QStringLiteral("a-first.png"), "first");
  put(QStringLiteral(".hidden.png"), "hidden");
  put(QStringLiteral("sub/102.png"), "in a subfolder");

  // This service is separate from the fixture's Service() and is built from the demo data with the
  // folder option. G.m_BaseURL is pointed at it so that Post and get reach it.
  std::optional<store::StoreData> data = store::LoadStoreData(store::DemoStoreDataFile());
  ASSERT_TRUE(data);
  store::ServiceOptions options;
  options.pictureFolder = folder.path();
  store::StoreService photos(*data, options);
  ASSERT_TRUE(photos.Start()) << photos.Error().toStdString();
  G.m_BaseURL = photos.HttpBaseUrl();
  auto get = [&](const QString& code) { return HttpGet(G.m_BaseURL + P(페이지::menuimag) + code + QStringLiteral(".png")); };
  auto has = [&](const char* code) { return Post(페이지::menuexistCheck, {{"menunum", code}}).contains(u"있음"); };

  struct Row {
    const char* code;
    QByteArray body;  // empty: none (404, and the check says "없음")
  };
  // Tracing 306: dealing starts at 102 and skips 101 and 205, giving 7 menus in 102-108, 4 in
  // 201-204 and 6 in 301-306. That makes 306 the 17th, and an odd position gets a-first.
  const std::vector<Row> rows = {
      {"101", jpeg},           {"007", "GIF89a of menu 007"}, {"102", "first"}, {"103", "second"},
      {"104", "first"},        {"306", "first"},  // the 17th menu dealt out (205 takes none)
      {"205", {}},             {"901", {}},
  };
  for (const Row& r : rows) {
    const HttpGetResult got = get(QString::fromLatin1(r.code));
    EXPECT_EQ(got.status, r.body.isEmpty() ? 404 : 200) << r.code;
    if (!r.body.isEmpty()) {
      EXPECT_EQ(got.body, r.body) << r.code;
    }
    EXPECT_EQ(has(r.code), !r.body.isEmpty()) << r.code;
  }
  // "7" finds menu 007.
  EXPECT_TRUE(has("7"));  // the check reads the code as a number
  EXPECT_EQ(HttpGet(G.m_BaseURL + P(페이지::logoimag) + QStringLiteral("1024") + P(페이지::logoimag_끝)).body, "BM the logo");
  EXPECT_TRUE(Post(페이지::logoexistCheck, {{"logonum", "1024"}}).contains(u"있음"));

  // A file replaced is served anew; once only named files are left, the
  // other menus and the logo have none.
  put(QStringLiteral("101.png"), "replaced");
  EXPECT_EQ(get(QStringLiteral("101")).body, "replaced");
  for (const char* name : {"a-first.png", "b-second.jpg", "logo.bmp"}) ASSERT_TRUE(folder.remove(QString::fromLatin1(name)));
  EXPECT_EQ(get(QStringLiteral("102")).status, 404);
  EXPECT_FALSE(has("102"));
  EXPECT_TRUE(has("101"));
  EXPECT_FALSE(Post(페이지::logoexistCheck, {{"logonum", "1024"}}).contains(u"있음"));
  EXPECT_EQ(HttpGet(G.m_BaseURL + P(페이지::logoimag) + QStringLiteral("1024") + P(페이지::logoimag_끝)).status, 404);
}

// Fail500 with a count of 2 makes exactly two WaitLoad requests answer "busy". The waitloading
// request in between does not use up the count. Each Post is one request, so three WaitLoad
// requests appear in the log.
TEST_F(StoreServiceTest, FaultsApplyToTheirCountAndRequestsAreLoggedInOrder) {
  Service().Fail500(P(페이지::WaitLoad), QStringLiteral("busy"), 2);
  EXPECT_EQ(Post(페이지::WaitLoad), u"busy");
  EXPECT_EQ(Post(페이지::waitloading).contains(u"WaitYN["), true);
  EXPECT_EQ(Post(페이지::WaitLoad), u"busy");
  EXPECT_TRUE(Post(페이지::WaitLoad).startsWith(u"count["));
  // OverrideReply with a status sets both the body and the code, and LastHttpOutcome reports the
  // 503.
  Service().OverrideReply(P(페이지::logins), QStringLiteral("점검 중"), 503);
  EXPECT_EQ(Post(페이지::logins), u"점검 중");
  EXPECT_EQ(LastHttpOutcome().status, 503);

  QStringList paths;
  for (const auto& r : Service().Requests()) paths << r.path;
  EXPECT_EQ(paths, (QStringList{P(페이지::WaitLoad), P(페이지::waitloading), P(페이지::WaitLoad),
                                P(페이지::WaitLoad), P(페이지::logins)}));
  // RequestsFor filters the in-order request log by path.
  EXPECT_EQ(Service().RequestsFor(P(페이지::WaitLoad)).size(), 3u);
  Service().ClearRequests();
  EXPECT_TRUE(Service().Requests().empty());
}

// The password runs from "PassWord=" up to the first "&" that begins an expected field, so the
// unexpected "q=1" stays inside it. With no expected fields, the password is the rest of the body,
// and a body with no field at all gives an empty map.
TEST(ParseFormBody, ReadsFieldsByTheirExpectedOrder) {
  const auto form = store::ParseFormBody(QStringLiteral("ID=a&PassWord=p&q=1&menunum=7"), {QStringLiteral("menunum")});
  EXPECT_EQ(form.at("ID"), u"a");
  EXPECT_EQ(form.at("PassWord"), u"p&q=1");
  EXPECT_EQ(form.at("menunum"), u"7");
  const auto bare = store::ParseFormBody(QStringLiteral("ID=a&PassWord=&x=1"), {});
  EXPECT_EQ(bare.at("PassWord"), u"&x=1");
  EXPECT_TRUE(store::ParseFormBody(QStringLiteral("nothing"), {}).empty());
}

}  // namespace
}  // namespace kiosk
