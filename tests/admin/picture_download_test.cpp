#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "admin/frm_setting.h"
#include "admin/picture_download.h"
#include "common/http.h"
#include "common/state.h"
#include "common/widgets/boxes.h"
#include "common/widgets/touch.h"
#include "menu/menu_pictures.h"
#include "menu/menu_table.h"
#include "support/large_photo.h"
#include "common/widgets/picture_requests.h"
#include "menu/picker_layout.h"
#include "support/picture_bombs.h"
#include "support/store_fixture.h"
#include "support/tmpfs.h"
#include "support/window_test.h"

namespace kiosk {
namespace {

// A small picture in a format Qt reads but the kiosk does not name.
QByteArray Xpm() {
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  return QImageWriter(&buffer, "xpm").write(image) ? out : QByteArray();
}

class PictureDownloadTest : public test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    G.m_StoreNo = Service().Data().storeNo;
    G.m_MenuImagePath = PathOf(QStringLiteral("menu_img"));
    QDir().mkpath(G.m_MenuImagePath);
    m_MenuTable.rows.clear();
  }
  void TearDown() override {
    m_MenuTable.rows.clear();
    StoreTest::TearDown();
  }
  void AddRow(const QString& code, const QString& title, const QString& category) {
    MenuRow row;
    row[메뉴열::num] = code;
    row[메뉴열::title] = title;
    row[메뉴열::category] = category;
    m_MenuTable.rows.push_back(row);
  }
  QString Picture(const QString& name) const { return QDir(G.m_MenuImagePath).filePath(name); }
  std::vector<QString> Paths() {
    std::vector<QString> out;
    for (const auto& r : Service().Requests()) out.push_back(r.method + QStringLiteral(" ") + r.path);
    return out;
  }
  QString Svc() const { return G.m_BaseURL; }
};

TEST_F(PictureDownloadTest, FetchesTheLogoAndEveryMenuPictureTheServiceHolds) {
  const std::vector<store::MenuItem> menus = Service().Data().menus;
  ASSERT_GE(menus.size(), 2u);
  Service().UpdateData([](store::StoreData& d) { d.menus[1].picture = false; });
  AddRow(menus[0].num, QStringLiteral("칼국수"), QStringLiteral("면"));
  AddRow(menus[1].num, QStringLiteral("만두"), QStringLiteral("분식"));
  AddRow(QString(), QString(), QString());  // a row left empty
  int shown = 0, hidden = 0;
  DownloadServerPictures({[&] { ++shown; }, [&] { ++hidden; }});

  EXPECT_TRUE(QFile::exists(Picture(QStringLiteral("logo.png"))));
  EXPECT_TRUE(QFile::exists(Picture(menus[0].num + QStringLiteral(".png"))));
  EXPECT_FALSE(QFile::exists(Picture(menus[1].num + QStringLiteral(".png"))));
  EXPECT_EQ(shown, 4);
  EXPECT_EQ(hidden, 4);

  const std::vector<QString> expected = {
      QStringLiteral("POST /logoexistCheck.php"),
      QStringLiteral("GET /logoimag/logo") + G.m_StoreNo + QStringLiteral("_1.png"),
      QStringLiteral("POST /menuexistCheck.php"),
      QStringLiteral("GET /menuimag/") + menus[0].num + QStringLiteral(".png"),
      QStringLiteral("POST /menuexistCheck.php"),
      QStringLiteral("POST /menuexistCheck.php"),
  };
  EXPECT_EQ(Paths(), expected);
  const auto checks = Service().RequestsFor(QStringLiteral("/logoexistCheck.php"));
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].text, QStringLiteral("ID=") + G.m_LoginID + QStringLiteral("&PassWord=") +
                                G.m_LoginPassword + QStringLiteral("&logonum=") + G.m_StoreNo);
  EXPECT_TRUE(Service().RequestsFor(QStringLiteral("/menuexistCheck.php")).back().text.endsWith(u"&menunum=0"));

  const QStringList log = LogLines();
  EXPECT_TRUE(log.contains(QStringLiteral("서버에서 로고 다운로드 성공: ") + Svc() + QStringLiteral("/logoimag/logo") +
                           G.m_StoreNo + QStringLiteral("_1.png")));
  EXPECT_TRUE(log.contains(QStringLiteral("면→칼국수")));
  EXPECT_TRUE(log.contains(QStringLiteral("서버에서 이미지 다운로드 성공: ") + Svc() + QStringLiteral("/menuimag/") +
                           menus[0].num + QStringLiteral(".png")));
  EXPECT_TRUE(log.contains(QStringLiteral("서버에 이미지 없음: ") + menus[1].num));
  EXPECT_TRUE(log.contains(QStringLiteral("→")));
  EXPECT_TRUE(log.contains(QStringLiteral("서버에 이미지 없음: ")));
  // The password never reaches the request log.
  EXPECT_FALSE(LogText(QStringLiteral("_WinHttp_3")).contains(G.m_LoginPassword));
  EXPECT_TRUE(LogText(QStringLiteral("_WinHttp_3")).contains(QStringLiteral("MenuExistCheck() ... ResponseStr:")));
}

// What the download writes is decoded while it goes on, at the sizes a tile
// and an item dialog draw it, before any guest opens the picker.
TEST_F(PictureDownloadTest, AWrittenPictureIsDecodedAheadOfItsFirstDraw) {
  const std::vector<store::MenuItem> menus = Service().Data().menus;
  ASSERT_FALSE(menus.empty());
  AddRow(menus[0].num, QStringLiteral("칼국수"), QStringLiteral("면"));
  DownloadServerPictures();
  test::WaitForPictures();
  const QString path = Picture(menus[0].num + QStringLiteral(".png"));
  const auto version = VersionOfFile(path);
  ASSERT_TRUE(version);
  for (const QSize size : {kTilePicture, QSize(245, 163)})
    EXPECT_TRUE(DecodedPictures().Holds({path, size, false}, *version)) << size.width() << " x " << size.height();
}

TEST_F(PictureDownloadTest, LeadingZerosStayInTheAddressAndTheFileName) {
  Service().UpdateData([](store::StoreData& d) { d.menus[0].num = QStringLiteral("007"); });
  AddRow(QStringLiteral("007"), QStringLiteral("비빔밥"), QStringLiteral("밥"));
  DownloadServerPictures();
  const auto checks = Service().RequestsFor(QStringLiteral("/menuexistCheck.php"));
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_TRUE(checks[0].text.endsWith(u"&menunum=7"));
  EXPECT_EQ(Service().RequestsFor(QStringLiteral("/menuimag/007.png")).size(), 1u);
  EXPECT_TRUE(QFile::exists(Picture(QStringLiteral("007.png"))));
}

TEST_F(PictureDownloadTest, ANewSmallerPictureReplacesTheWholeFile) {
  const QString code = Service().Data().menus[0].num;
  WriteFileBytes(QStringLiteral("menu_img/") + code + QStringLiteral(".png"), QByteArray(300000, 'x'));
  AddRow(code, QStringLiteral("칼국수"), QStringLiteral("면"));
  DownloadServerPictures();
  EXPECT_EQ(FileBytes(QStringLiteral("menu_img/") + code + QStringLiteral(".png")),
            store::DrawPicture(code, 200, 150));
}

TEST_F(PictureDownloadTest, CategoryWithoutClassIsPassedOverAndAnEmptyCatalogueAsksOnlyForTheLogo) {
  AddRow(Service().Data().menus[0].num, QStringLiteral("숨김"), QStringLiteral("분류없음"));
  DownloadServerPictures();
  EXPECT_EQ(Paths().size(), 2u);  // logo check and fetch
  EXPECT_FALSE(LogText().contains(QStringLiteral("숨김")));
}

TEST_F(PictureDownloadTest, AStoreNumberThatIsNoNumberIsCheckedAsZero) {
  G.m_StoreNo = QStringLiteral("abc");
  DownloadServerPictures();
  const auto checks = Service().RequestsFor(QStringLiteral("/logoexistCheck.php"));
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_TRUE(checks[0].text.endsWith(u"&logonum=0"));
  EXPECT_TRUE(LogLines().contains(QStringLiteral("서버에 로고 없음: abc")));
  EXPECT_FALSE(QFile::exists(Picture(QStringLiteral("logo.png"))));
}

TEST_F(PictureDownloadTest, AFailedFetchKeepsTheOldPicture) {
  const QString code = Service().Data().menus[0].num;
  const QString path = QStringLiteral("/menuimag/") + code + QStringLiteral(".png");
  WriteFileBytes(QStringLiteral("menu_img/") + code + QStringLiteral(".png"), "old");
  AddRow(code, QStringLiteral("칼국수"), QStringLiteral("면"));
  for (const bool drop : {false, true}) {
    Service().ClearFaults();
    if (drop)
      Service().Drop(path);
    else
      Service().Fail500(path, QStringLiteral("<h1>oops</h1>"));
    DownloadServerPictures();
    EXPECT_EQ(FileBytes(QStringLiteral("menu_img/") + code + QStringLiteral(".png")), QByteArray("old"));
    EXPECT_TRUE(LogLines().contains(QStringLiteral("서버에서 이미지 다운로드 실패: ") + Svc() + path));
  }
  EXPECT_TRUE(LogText().contains(QStringLiteral("e)frmSetting->LoadURLMenuImage[Erl:=2")));
}

// A status-200 reply that is no picture (empty, a web page, a cut picture)
// is not written: neither a menu picture nor the logo. Nor is one whose
// header claims more pixels than the cap (20000 x 20000 in a few hundred
// bytes to 1.2 MB), nor a JPEG whose decoding would hold or take more than
// its caps (a few hundred bytes to 10 KB: coefficients held for a
// progressive JPEG or for one coded a scan per component, too many scans),
// an arithmetic-coded JPEG (a real photo of some MB too), or a picture of a
// format the kiosk does not name (XPM).
TEST_F(PictureDownloadTest, ABodyThatIsNoPictureIsNotWritten) {
  const QString code = Service().Data().menus[0].num;
  const QString menuPath = QStringLiteral("/menuimag/") + code + QStringLiteral(".png");
  const QString logoPath = QStringLiteral("/logoimag/logo") + G.m_StoreNo + QStringLiteral("_1.png");
  AddRow(code, QStringLiteral("칼국수"), QStringLiteral("면"));
  const QByteArray picture = store::DrawPicture(code, 200, 150);
  const QByteArray arithmeticPhoto = test::QuartersJpeg(
      {8000, 6000}, {qRgb(220, 30, 30), qRgb(30, 160, 40), qRgb(40, 60, 210), qRgb(240, 200, 20)},
      {.arithmetic = true, .texture = true});
  ASSERT_FALSE(arithmeticPhoto.isEmpty());
  ASSERT_LT(arithmeticPhoto.size(), kPictureCap);
  for (const QByteArray& body :
       {QByteArray(), QByteArray("<html><body>점검 중</body></html>"), picture.left(40),
        test::ProgressiveJpegClaiming({20000, 20000}, false), test::ProgressiveJpegClaiming({20000, 20000}, true),
        test::BlackPng({20000, 20000}), test::ProgressiveCmykJpeg({8000, 6000}), test::RefiningJpeg({8000, 6000}, 99),
        test::ArithmeticJpeg({8000, 6000}, 99), arithmeticPhoto, test::ScanPerComponentJpeg({8000, 6000}),
        test::RefiningJpeg({800, 600}, 2001), Xpm()}) {
    SCOPED_TRACE(std::to_string(body.size()) + " bytes from " + body.left(12).toHex().toStdString());
    WriteFileBytes(QStringLiteral("menu_img/") + code + QStringLiteral(".png"), "old");
    QFile::remove(Picture(QStringLiteral("logo.png")));
    Service().ClearFaults();
    for (const QString& path : {menuPath, logoPath}) {
      store::Fault f;
      f.status = 200;
      f.body = body;
      Service().SetFault(path, f);
    }
    DownloadServerPictures();
    EXPECT_EQ(FileBytes(QStringLiteral("menu_img/") + code + QStringLiteral(".png")), QByteArray("old"))
        << body.left(8).toHex().toStdString();
    EXPECT_FALSE(QFile::exists(Picture(QStringLiteral("logo.png"))));
    const QStringList log = LogLines();
    EXPECT_TRUE(log.contains(QStringLiteral("서버에서 이미지 다운로드 실패: ") + Svc() + menuPath));
    EXPECT_TRUE(log.contains(QStringLiteral("서버에서 로고 다운로드 실패: ") + Svc() + logoPath));
    EXPECT_FALSE(log.contains(QStringLiteral("서버에서 이미지 다운로드 성공: ") + Svc() + menuPath));
  }
  EXPECT_TRUE(LogText().contains(QStringLiteral("e)frmSetting->LoadURLMenuImage[Erl:=3, Eno:=481]\r\n   Invalid picture")));
  EXPECT_EQ(QDir(G.m_MenuImagePath).entryList(QDir::Files), QStringList{code + QStringLiteral(".png")});
}

// A picture whose extra data the reader never decodes is a picture like any
// other, written as it came: a PNG with megabytes of compressed text (45 MB
// in 60 KB), a PNG whose image data runs 20,000 rows past its last, a GIF of
// 1 x 1 whose LZW data walks 100,000,000 pixels. The check takes no more
// memory than the small picture itself.
TEST_F(PictureDownloadTest, APictureWhoseExtraDataIsNeverDecodedIsWrittenAsItCame) {
  const QString code = Service().Data().menus[0].num;
  AddRow(code, QStringLiteral("칼국수"), QStringLiteral("면"));
  QImage small(16, 16, QImage::Format_RGB32);
  small.fill(Qt::darkCyan);
  for (const QByteArray& body : {test::PngWithText(small, "zTXt", 6, 7'500'000), test::BlackPng({1000, 16}, 20'000),
                                 test::GifWalking({1, 1}, {1, 1}, 100'000'000)}) {
    SCOPED_TRACE(body.left(4).toStdString());
    ASSERT_FALSE(body.isEmpty());
    store::Fault reply;
    reply.status = 200;
    reply.body = body;
    Service().SetFault(QStringLiteral("/menuimag/") + code + QStringLiteral(".png"), reply);
    const int64_t grown = test::PeakGrowth([] { DownloadServerPictures(); });
    EXPECT_EQ(FileBytes(QStringLiteral("menu_img/") + code + QStringLiteral(".png")), body);
    if (grown < 0) GTEST_SKIP() << "the kernel does not reset the peak resident memory (/proc/self/clear_refs)";
    EXPECT_LT(grown, 24 << 20) << "peak resident memory grew by " << grown / (1 << 20) << " MB";
  }
}

// A 48-megapixel photo within the byte cap is a picture like any other: the
// logo and the menu picture are written and logged as downloaded. So is a
// progressive one of nearly 8 MB.
TEST_F(PictureDownloadTest, ALargePhotoWithinTheCapIsWritten) {
  const QString code = Service().Data().menus[0].num;
  const QString menuPath = QStringLiteral("/menuimag/") + code + QStringLiteral(".png");
  const QString logoPath = QStringLiteral("/logoimag/logo") + G.m_StoreNo + QStringLiteral("_1.png");
  AddRow(code, QStringLiteral("칼국수"), QStringLiteral("면"));
  for (const QByteArray* body : {&test::LargePhoto(), &test::NoisyProgressivePhoto()}) {
    ASSERT_FALSE(body->isEmpty());
    store::Fault photo;
    photo.status = 200;
    photo.body = *body;
    for (const QString& path : {menuPath, logoPath}) Service().SetFault(path, photo);
    DownloadServerPictures();
    EXPECT_EQ(FileBytes(QStringLiteral("menu_img/") + code + QStringLiteral(".png")), *body);
    EXPECT_EQ(FileBytes(QStringLiteral("menu_img/logo.png")), *body);
    const QStringList log = LogLines();
    EXPECT_TRUE(log.contains(QStringLiteral("서버에서 이미지 다운로드 성공: ") + Svc() + menuPath));
    EXPECT_TRUE(log.contains(QStringLiteral("서버에서 로고 다운로드 성공: ") + Svc() + logoPath));
    EXPECT_FALSE(LogText().contains(QStringLiteral("Invalid picture")));
  }
}

// The check before a picture is written is a decode of its own: it waits
// for the decodes ahead of the pictures written before it, so the download
// holds one large photo's memory at a time, as decoding the same photos
// ahead after the login does (a progressive 8000 x 6000 photo holds 144 MB
// while it is decoded).
TEST_F(PictureDownloadTest, TheCheckNeverDecodesBesideTheDecodesAhead) {
  // A few hundred bytes whose decode holds what such a photo's does.
  const QByteArray photo = test::ProgressiveJpegClaiming({8000, 6000}, true);
  ASSERT_FALSE(photo.isEmpty());
  std::vector<QString> codes;
  for (const store::MenuItem& m : Service().Data().menus)
    if (m.picture && codes.size() < 3) codes.push_back(m.num);
  ASSERT_EQ(codes.size(), 3u);
  store::Fault reply;
  reply.status = 200;
  reply.body = photo;
  for (const QString& code : codes) {
    AddRow(code, code, QStringLiteral("면"));
    Service().SetFault(QStringLiteral("/menuimag/") + code + QStringLiteral(".png"), reply);
  }
  const int64_t ahead = test::PeakGrowth([&] {
    for (const QString& code : codes) WriteFileBytes(QStringLiteral("menu_img/") + code + QStringLiteral(".png"), photo);
    PrefetchMenuPictures();
    test::WaitForPictures();
  });
  if (ahead < 0) GTEST_SKIP() << "the kernel does not reset the peak resident memory (/proc/self/clear_refs)";
  for (const QString& code : codes) QFile::remove(Picture(code + QStringLiteral(".png")));
  DecodedPictures().Clear();
  const int64_t download = test::PeakGrowth([] {
    DownloadServerPictures();
    test::WaitForPictures();
  });
  for (const QString& code : codes)
    EXPECT_EQ(FileBytes(QStringLiteral("menu_img/") + code + QStringLiteral(".png")), photo);
  EXPECT_GT(ahead, 100 << 20) << "the photos decoded ahead took " << ahead / (1 << 20) << " MB";
  EXPECT_LT(download, ahead * 5 / 4) << "the download's peak rose by " << download / (1 << 20) << " MB, decoding ahead by "
                                     << ahead / (1 << 20) << " MB";
}

// The picture folder on a full disk: the old pictures stay byte for byte, no
// temporary file is left, and each failure is logged like any failed write.
TEST_F(PictureDownloadTest, AFullDiskKeepsTheOldPictures) {
  test::TmpfsMount disk;
  if (const QString why = disk.Mount(G.m_MenuImagePath, 64 * 1024); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const QString code = Service().Data().menus[0].num;
  const QByteArray old = store::DrawPicture(QStringLiteral("old"), 40, 30);
  WriteFileBytes(QStringLiteral("menu_img/") + code + QStringLiteral(".png"), old);
  WriteFileBytes(QStringLiteral("menu_img/logo.png"), old);
  AddRow(code, QStringLiteral("칼국수"), QStringLiteral("면"));
  ASSERT_TRUE(disk.Fill());
  DownloadServerPictures();
  EXPECT_EQ(FileBytes(QStringLiteral("menu_img/") + code + QStringLiteral(".png")), old);
  EXPECT_EQ(FileBytes(QStringLiteral("menu_img/logo.png")), old);
  EXPECT_EQ(QDir(G.m_MenuImagePath).entryList(QDir::Files, QDir::Name),
            (QStringList{code + QStringLiteral(".png"), test::TmpfsMount::FillerName(), QStringLiteral("logo.png")}));
  const QStringList log = LogLines();
  EXPECT_TRUE(log.contains(QStringLiteral("서버에서 로고 다운로드 실패: ") + Svc() + QStringLiteral("/logoimag/logo") +
                           G.m_StoreNo + QStringLiteral("_1.png")));
  EXPECT_TRUE(log.contains(QStringLiteral("서버에서 이미지 다운로드 실패: ") + Svc() + QStringLiteral("/menuimag/") + code +
                           QStringLiteral(".png")));
  EXPECT_EQ(LogText().count(QStringLiteral("e)frmSetting->LoadURLMenuImage[Erl:=4, Eno:=61]\r\n   Disk full")), 2);

  disk.Unfill();
  DownloadServerPictures();
  EXPECT_EQ(FileBytes(QStringLiteral("menu_img/") + code + QStringLiteral(".png")), store::DrawPicture(code, 200, 150));
}

// A picture larger than its cap is given up while it comes in: nothing is
// written, the old picture stays, and the failure is logged.
TEST_F(PictureDownloadTest, APictureOverItsCapIsNotWritten) {
  const QString code = Service().Data().menus[0].num;
  const QString path = QStringLiteral("/menuimag/") + code + QStringLiteral(".png");
  WriteFileBytes(QStringLiteral("menu_img/") + code + QStringLiteral(".png"), "old");
  AddRow(code, QStringLiteral("칼국수"), QStringLiteral("면"));
  store::Fault huge;
  huge.status = 200;
  huge.body = QByteArray(9 << 20, 'x');  // over 8 MiB
  Service().SetFault(path, huge);
  DownloadServerPictures();
  EXPECT_EQ(FileBytes(QStringLiteral("menu_img/") + code + QStringLiteral(".png")), QByteArray("old"));
  EXPECT_EQ(QDir(G.m_MenuImagePath).entryList(QDir::Files).size(), 2);  // the logo and the old picture
  EXPECT_TRUE(LogLines().contains(QStringLiteral("서버에서 이미지 다운로드 실패: ") + Svc() + path));
  EXPECT_TRUE(LogText().contains(QStringLiteral("e)frmSetting->LoadURLMenuImage[Erl:=2")));
  EXPECT_TRUE(LogText().contains(QStringLiteral("reply larger than 8388608 bytes")));
}

TEST_F(PictureDownloadTest, ACodeThatIsNoPlainFileNameIsNeitherFetchedNorWritten) {
  Service().OverrideReply(QStringLiteral("/menuexistCheck.php"), QStringLiteral("있음"));
  for (const QString& code : {QStringLiteral("../evil"), QStringLiteral("..\\evil"), QStringLiteral("a:b"),
                             QStringLiteral(".x"), QStringLiteral("5?x=1")})
    AddRow(code, QStringLiteral("이상한 코드"), QStringLiteral("면"));
  DownloadServerPictures();
  for (const auto& r : Service().Requests()) EXPECT_FALSE(r.path.startsWith(u"/menuimag/")) << r.path.toStdString();
  EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("evil.png"))));
  EXPECT_EQ(QDir(G.m_MenuImagePath).entryList(QDir::Files), QStringList{QStringLiteral("logo.png")});
  EXPECT_TRUE(LogLines().contains(QStringLiteral("서버에서 이미지 다운로드 실패: ") + Svc() +
                                  QStringLiteral("/menuimag/../evil.png")));
}

TEST_F(PictureDownloadTest, AnUnreachableServiceMeansNoPicture) {
  G.m_BaseURL = RefusedBaseUrl();
  AddRow(QStringLiteral("1"), QStringLiteral("칼국수"), QStringLiteral("면"));
  DownloadServerPictures();
  const QStringList log = LogLines();
  EXPECT_TRUE(log.contains(QStringLiteral("서버에 로고 없음: ") + G.m_StoreNo));
  EXPECT_TRUE(log.contains(QStringLiteral("서버에 이미지 없음: 1")));
}

// The run lets window events in at every picture check, but no tap: those
// made meanwhile (a second on the button, one on the close area) wait until
// it is over, and then act one after the other on the window as it is then.
TEST_F(PictureDownloadTest, TheSettingsWindowTakesNoTapWhileTheRunGoesOn) {
  G.m_SkinPath = PathOf(QStringLiteral("skin2"));
  const std::vector<store::MenuItem> menus = Service().Data().menus;
  AddRow(menus[0].num, QStringLiteral("칼국수"), QStringLiteral("면"));
  AddRow(menus[1].num, QStringLiteral("만두"), QStringLiteral("분식"));
  SettingsWindow w;
  w.show();
  test::PostTap(w.cmd서버이미지_불러오기);
  test::PostTap(w.lblTerminate);
  w.cmd서버이미지_불러오기_Click();
  EXPECT_EQ(Service().RequestsFor(QStringLiteral("/logoexistCheck.php")).size(), 1u);
  EXPECT_EQ(Service().RequestsFor(QStringLiteral("/menuexistCheck.php")).size(), 2u);
  EXPECT_FALSE(w.Closed());
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.picWait->isHidden());
  // Given back after the run.
  for (QWidget* c : std::initializer_list<QWidget*>{w.cmd서버이미지_불러오기, w.lblTerminate, w.prnName[0], w.Slider1})
    EXPECT_TRUE(c->isEnabled());
  QCoreApplication::processEvents();
  EXPECT_EQ(Service().RequestsFor(QStringLiteral("/logoexistCheck.php")).size(), 2u);
  EXPECT_TRUE(w.Closed());
}

}  // namespace
}  // namespace kiosk
