#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>

#include "common/ini.h"
#include "common/util_lib.h"
#include "main_window/main_layout.h"
#include "main_window/reset_rules.h"
#include "gif_writer.h"
#include "main_window_fixture.h"
#include "support/large_photo.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height();
}
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }
QT_END_NAMESPACE

namespace kiosk::test {
namespace {

QRect RectOf(const Geo& g) {
  const PixelRect r = ToPixels(g);
  return {r.left, r.top, r.width, r.height};
}

// The screens a guest can see now: shown themselves (their parents are
// the window, which is not shown in these tests).
std::vector<int> ShownScreens(const MainWindow& w) {
  std::vector<int> shown;
  for (size_t i = 0; i < w.picFrame.size(); ++i)
    if (!w.picFrame[i]->isHidden()) shown.push_back(int(i));
  return shown;
}

// Later siblings lie on top.
int StackIndex(const QWidget* w) { return int(w->parentWidget()->children().indexOf(w)); }

class Construction : public MainWindowTest, public testing::WithParamInterface<int> {};

TEST_P(Construction, BuildsEveryControlForTheLayout) {
  G.m_ScreenSize = GetParam();
  const MainLayout& l = LayoutFor(GetParam());
  MainWindow& m = Make();

  EXPECT_EQ(m.size(), QSize(l.window.width, l.window.height));
  EXPECT_EQ(&m.CurrentLayout(), &l);
  EXPECT_TRUE(LogText().isEmpty()) << LogText().toStdString();
  EXPECT_EQ(m.imgBtnCount(), 11);
  // The key pictures are those of the layout (b003a in the small one).
  EXPECT_EQ(m.imgBtn(버튼그림::키).size(), QSize(l.keySize.width, l.keySize.height));

  // The 20 cart rows exist, hidden, with their children showing inside.
  for (int i = 0; i < kCartRows; ++i) {
    ASSERT_NE(m.SetNum_Frame[size_t(i)], nullptr) << i;
    EXPECT_TRUE(m.SetNum_Frame[size_t(i)]->isHidden());
    EXPECT_FALSE(m.SetNum[size_t(i)]->isHidden());
    EXPECT_EQ(m.SetNum_Frame[size_t(i)]->parentWidget(), m.picList);
    EXPECT_EQ(m.Set_Delete[size_t(i)]->geometry(), RectOf(l.Set_Delete));
    // Every row lies where row 0 lies across, whatever the layout.
    EXPECT_EQ(m.SetNum_Frame[size_t(i)]->x(), int(l.SetNum_Frame0.left));
  }

  // A few places whose mistake would show.
  EXPECT_EQ(m.BTN2[13]->geometry(), RectOf(KeyGeo(l, 13)));
  EXPECT_EQ(m.BTN2[14]->geometry(), m.BTN2[13]->geometry());
  EXPECT_EQ(m.BTN2[0]->geometry(), RectOf(KeyGeo(l, 0)));
  EXPECT_EQ(m.ssp상호->geometry(), RectOf(StoreNamePanelGeo(l)));
  EXPECT_EQ(m.picLogo->geometry(), RectOf(PicLogoGeo(l)));
  EXPECT_EQ(m.lblPhone[0]->x(), -1);
  EXPECT_EQ(m.lblPhone[1]->x(), -5);
  EXPECT_EQ(m.lblPhoneA[0]->geometry(), RectOf(PhoneHintGeo(l)));
  EXPECT_EQ(m.picFrame[0]->geometry(), RectOf(l.picFrame[0]));
  EXPECT_EQ(m.CMD3[8]->geometry(), QRect(289, 153, 108, 66));
  EXPECT_EQ(m.picFrame3->geometry(), RectOf(l.picFrame3));
  // The completion card has rounded corners.
  const QRegion mask = m.picFrame3->mask();
  EXPECT_FALSE(mask.contains(QPoint(0, 0)));
  EXPECT_TRUE(mask.contains(QPoint(311, 308)));
  EXPECT_TRUE(mask.contains(QPoint(311, 0)));

  // Captions and colours of the design.
  EXPECT_EQ(m.BTN2[11]->caption(), QStringLiteral("010"));
  EXPECT_EQ(m.BTN2[13]->caption(), QStringLiteral("접수"));
  EXPECT_EQ(m.BTN2[14]->caption(), QStringLiteral("다음"));
  EXPECT_EQ(m.CMD3[0]->foreColor(), QColor(0x16, 0x37, 0x72));
  EXPECT_EQ(m.CMD3[0]->backColor(), QColor(0xEF, 0xEF, 0xEF));
  EXPECT_EQ(m.CMD3[3]->backColor(), QColor(0xE7, 0xE7, 0xE7));
  EXPECT_EQ(m.lblWaitSCM->backColor(), QColor(0xFF, 0xD5, 0x00));
  EXPECT_EQ(m.ssp예상대기시간_커버->backColor(), QColor(0x32, 0x32, 0x36));
  EXPECT_EQ(m.ssp예상대기시간_커버->foreColor(), QColor(Qt::white));
  EXPECT_EQ(m.picCover[0]->backColor(), QColor(0x2D, 0x24, 0x1D));
  EXPECT_EQ(m.BTN2[5]->backColor(), QColor(Qt::white));
  EXPECT_EQ(m.ssp상호->backColor(), m.picFrame[0]->backColor());
}

TEST_P(Construction, ReadsTheGuidanceText) {
  G.m_ScreenSize = GetParam();
  WriteSetting(QString::fromUtf16(키::bottomtext2), QStringLiteral("  어서 오세요<vbCrLf>번호를 눌러 주세요 "));
  MainWindow& m = Make();
  EXPECT_EQ(m.ssp안내멘트->caption(), QStringLiteral("어서 오세요\r\n번호를 눌러 주세요"));
  EXPECT_FALSE(m.ssp안내멘트->isHidden());
}

TEST_P(Construction, StacksTheOverlaysAsTheLayoutSays) {
  G.m_ScreenSize = GetParam();
  MainWindow& m = Make();
  const bool big = GetParam() == 1;
  // 1080 x 960: notice over closed over completion; 1024 x 768 the reverse.
  EXPECT_EQ(StackIndex(m.picFrame[6]) > StackIndex(m.picFrame[4]), big);
  EXPECT_EQ(StackIndex(m.picFrame[4]) > StackIndex(m.picFrame[3]), big);
  for (int i = 3; i < 7; ++i) {
    EXPECT_GT(StackIndex(m.picFrame[size_t(i)]), StackIndex(m.picFrameMenu));
    EXPECT_GT(StackIndex(m.picFrame[size_t(i)]), StackIndex(m.picFrame[2]));
  }
  // The seating question over the counter panels; the links over the
  // number display; the cover over the expected minutes.
  for (int k = 0; k < 3; ++k) EXPECT_GT(StackIndex(m.picFrame2[3]), StackIndex(m.picFrame2[size_t(k)]));
  EXPECT_GT(StackIndex(m.lbl개인정보), StackIndex(m.lblPhone[0]));
  EXPECT_GT(StackIndex(m.lbl이용약관), StackIndex(m.Image1[0]));
  EXPECT_GT(StackIndex(m.ssp예상대기시간_커버), StackIndex(m.lbl예상대기시간[0]));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, Construction, testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "w1080" : "w1024"; });

class MainWindowLoad : public MainWindowTest {};

TEST_F(MainWindowLoad, WithoutSkinsTheMissingButtonPictureEndsTheConstruction) {
  QTemporaryDir empty;
  G.m_SkinPath = empty.path();
  G.m_OrderCart = QStringLiteral("kept");
  MainWindow& m = Make();
  const QString log = LogText();
  EXPECT_TRUE(log.contains(QStringLiteral("e)frmMain->Form_Load[Erl:=7, Eno:=53]"))) << log.toStdString();
  // Ended before the cart rows and the reset.
  EXPECT_NE(m.SetNum_Frame[0], nullptr);
  EXPECT_EQ(m.SetNum_Frame[1], nullptr);
  EXPECT_EQ(G.m_OrderCart, QStringLiteral("kept"));
  EXPECT_EQ(m.imgBtnCount(), 0);

  // A reset with the pictures reloaded fails the same way and reports it.
  QStringList sunk;
  UtilLib::SetObserver([&](const QString& line) { sunk << line; });
  EXPECT_FALSE(m.Init_Form(true));
  ASSERT_EQ(sunk.size(), 1);
  EXPECT_TRUE(sunk[0].startsWith(QStringLiteral("e)frmMain->Init_Form[Erl:=7, Eno:=53]\r\n   "))) << sunk[0].toStdString();
  // Steps before it ran: the first screen is up.
  EXPECT_FALSE(m.picFrame[0]->isHidden());
}

TEST_F(MainWindowLoad, WithProgTestTheConstructionGoesOn) {
  QTemporaryDir empty;
  G.m_SkinPath = empty.path();
  G.m_ProgTest = true;
  G.m_OrderCart = QStringLiteral("dropped");
  MainWindow& m = Make();
  EXPECT_TRUE(LogText().contains(QStringLiteral("Form_Load[Erl:=7, Eno:=53]")));
  EXPECT_NE(m.SetNum_Frame[19], nullptr);
  EXPECT_TRUE(G.m_OrderCart.isEmpty());
}

TEST_F(MainWindowLoad, AnUnreadableSkinPictureEndsTheConstruction) {
  QTemporaryDir skins;
  for (const QString& f : QDir(SkinFolder()).entryList(QDir::Files))
    QFile::copy(QDir(SkinFolder()).filePath(f), skins.filePath(f));
  QFile::remove(skins.filePath(QStringLiteral("0104a.gif")));
  QFile bad(skins.filePath(QStringLiteral("0104a.gif")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a picture");
  bad.close();
  G.m_SkinPath = skins.path();
  MainWindow& m = Make();
  EXPECT_TRUE(LogText().contains(QStringLiteral("e)frmMain->Form_Load[Erl:=4, Eno:=481]"))) << LogText().toStdString();
  EXPECT_EQ(m.imgBtnCount(), 0);
}

TEST_F(MainWindowLoad, DualMonitorPlacesTheWindowWhereConfigured) {
  G.m_UseDualMonitor = true;
  G.m_LeftO = 1920;
  G.m_TopO = 0;
  G.m_ScreenSize = 1;
  MainWindow& m = Make();
  EXPECT_EQ(m.pos(), QPoint(1920, 0));
}

TEST_F(MainWindowLoad, FirstActivationStartsTheRefreshOnce) {
  MainWindow& m = Make();
  m.m_FirstActivated = true;
  m.Form_Activate();
  EXPECT_FALSE(m.m_FirstActivated);
  EXPECT_TRUE(m.Timer_Refresh.isActive());
  EXPECT_EQ(m.Timer_Refresh.interval(), 15000);
  m.Timer_Refresh.stop();
  m.Form_Activate();
  EXPECT_FALSE(m.Timer_Refresh.isActive());
  EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("  [frmMain→Form_Activate] Enter"),
                                     QStringLiteral("  [frmMain→Form_Activate] Quit")}));
}

// --- The reset -------------------------------------------------------------

struct FirstScreenCase {
  const char* name;
  bool tableBSkip1, hoursGate;
  const char16_t* now;
  std::vector<int> shown;
};
class ResetScreens : public MainWindowTest, public testing::WithParamInterface<FirstScreenCase> {};

TEST_P(ResetScreens, ShowsTheFirstScreenAndAppliesTheGate) {
  const FirstScreenCase& c = GetParam();
  MainWindow& m = Make();
  G.m_TableBSkip1 = c.tableBSkip1;
  G.m_HoursGate = c.hoursGate;
  clock_.now = QDateTime(QDate(2024, 3, 5), QTime::fromString(QString::fromUtf16(c.now), QStringLiteral("HH:mm")));
  SetHours(QStringLiteral("10:00"), QStringLiteral("26:30"), QStringLiteral("익일 02:30"));
  EXPECT_TRUE(m.Init_Form(false));
  EXPECT_EQ(ShownScreens(m), c.shown);
  EXPECT_EQ(m.m_CurrentScreen, c.tableBSkip1 ? 1 : 0);
  if (!m.picFrame[4]->isHidden()) {
    EXPECT_EQ(m.lb영업시간->caption(), QStringLiteral("영업시간 : 10:00 ~ 익일 02:30"));
  }
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ResetScreens,
    testing::Values(FirstScreenCase{"StartOpen", false, true, u"12:00", {0}},
                    FirstScreenCase{"KeypadOpen", true, true, u"01:59", {1}},
                    FirstScreenCase{"StartClosed", false, true, u"02:31", {0, 4}},
                    FirstScreenCase{"KeypadClosed", true, true, u"09:59", {1, 4}},
                    // Gate off (WaitYN "N" or no reply yet): closed whatever the time.
                    FirstScreenCase{"GateOffInHours", false, false, u"12:00", {0, 4}},
                    FirstScreenCase{"GateOffKeypad", true, false, u"12:00", {1, 4}}),
    [](const auto& info) { return info.param.name; });

TEST_F(MainWindowLoad, TheGateUsesTheTimeTakenBeforeTheHoursArrive) {
  MainWindow& m = Make();
  G.m_HoursGate = true;
  clock_.now = QDateTime(QDate(2024, 3, 5), QTime(21, 30, 59));
  m.onLoadOpeningHours = [&] {
    // The request takes long enough for the minute to turn.
    clock_.now = clock_.now.addSecs(2);
    m.m_OpenTime = QStringLiteral("09:00");
    m.m_CloseTime = QStringLiteral("21:30");
    m.m_CloseTimeText = QStringLiteral("21:30");
    m.m_HoursRead = true;
    return true;
  };
  EXPECT_TRUE(m.Init_Form(false));
  EXPECT_TRUE(m.picFrame[4]->isHidden());
}

TEST_F(MainWindowLoad, ResetEmptiesTheGuestsEntry) {
  MainWindow& m = Make();
  G.m_HoursGate = true;
  SetHours(QStringLiteral("00:00"), QStringLiteral("24:00"), QStringLiteral("24:00"));
  // A guest half way.
  G.m_OrderCart = QStringLiteral("라면◈1◈1◈4000◈4000");
  G.m_OrderSelected = true;
  m.Timer_Closer.start();
  for (int i = 2; i < 15; i += 3) m.CMD3[size_t(i)]->setCaption(QStringLiteral("7"));
  m.lblPhone[0]->setCaption(QStringLiteral("010-1234-5678"));
  SetTag(m.lblPhone[0], QStringLiteral("01012345678"));
  m.lblPhone[1]->setCaption(QStringLiteral("010-1234-5678"));
  m.lblPhoneA[0]->show();
  m.picFrame[2]->show();
  m.picFrame[3]->show();
  m.picFrame2[1]->show();
  m.picFrame2[3]->show();
  m.picFrameMenu->show();
  m.picList->move(0, -300);
  m.opt합셕[1]->setValue(true);
  m.lblWaitTitle->setCaption(QStringLiteral("접수 실패"));
  m.lblWaitSCM->setCaption(QStringLiteral("이미 신청된 번호입니다."));
  m.lbl현재대기팀수[1]->setCaption(QStringLiteral("9"));

  EXPECT_TRUE(m.Init_Form(false));
  EXPECT_TRUE(G.m_OrderCart.isEmpty());
  EXPECT_FALSE(G.m_OrderSelected);
  EXPECT_FALSE(m.Timer_Closer.isActive());
  for (int i = 2; i < 15; i += 3) EXPECT_EQ(m.CMD3[size_t(i)]->caption(), QStringLiteral("0"));
  EXPECT_EQ(m.lblPhone[0]->caption(), QStringLiteral("010-"));
  EXPECT_EQ(Tag(m.lblPhone[0]), QStringLiteral("010"));
  EXPECT_TRUE(m.lblPhone[1]->caption().isEmpty());
  EXPECT_TRUE(m.lblPhoneA[0]->isHidden());
  EXPECT_EQ(ShownScreens(m), std::vector<int>{0});
  for (PictureBox* p : m.picFrame2) EXPECT_TRUE(p->isHidden());
  EXPECT_TRUE(m.picFrameMenu->isHidden());
  EXPECT_EQ(m.picList->y(), 0);
  EXPECT_TRUE(m.opt합셕[0]->value());
  EXPECT_FALSE(m.opt합셕[1]->value());
  EXPECT_EQ(m.lblWaitTitle->caption(), QStringLiteral("접수 완료"));
  EXPECT_TRUE(m.lblWaitSCM->caption().isEmpty());
  EXPECT_TRUE(m.lbl현재대기팀수[1]->caption().isEmpty());
  EXPECT_FALSE(m.lbl주문금액->isHidden());
  EXPECT_TRUE(m.picCover[0]->isHidden());
  // Rest positions follow the layout.
  EXPECT_EQ(m.m_Btn2Rest[0][13], m.BTN2[13]->x());
  EXPECT_EQ(m.m_Btn2Rest[1][13], m.BTN2[13]->y());
  EXPECT_EQ(m.m_Btn3Rest[1][0], m.BTN3[0]->y());
  EXPECT_EQ(m.m_BtnRest[0][0], m.BTN[0]->x());
}

TEST_F(MainWindowLoad, Hide010AndHiddenPrices) {
  G.m_Hide010 = true;
  G.m_HidePrices = true;
  MainWindow& m = Make();
  EXPECT_TRUE(m.lblPhone[0]->caption().isEmpty());
  EXPECT_TRUE(Tag(m.lblPhone[0]).isEmpty());
  EXPECT_TRUE(m.lblPhoneA[0]->isHidden());
  EXPECT_TRUE(m.lbl주문금액->isHidden());
  EXPECT_FALSE(m.picCover[0]->isHidden());
}

TEST_F(MainWindowLoad, StoreNameWithoutLogo) {
  MainWindow& m = Make();
  EXPECT_FALSE(m.ssp상호->isHidden());
  EXPECT_EQ(m.ssp상호->caption(), G.m_StoreName);
  EXPECT_TRUE(m.imp상호->isHidden());
  EXPECT_TRUE(m.ssp상호2->isHidden());
  EXPECT_TRUE(m.ssp상호2->caption().isEmpty());
  EXPECT_EQ(m.ssp예상대기시간_커버->caption(), G.m_StoreName);
  // With the keypad first the information area carries the name.
  G.m_TableBSkip1 = true;
  m.Init_Form(false);
  EXPECT_EQ(m.ssp상호2->caption(), G.m_StoreName);
}

TEST_F(MainWindowLoad, LogoFittedInPlaceOfTheName) {
  G.m_UseLogo = true;
  QImage logo(200, 50, QImage::Format_RGB32);
  logo.fill(QColor(200, 0, 0));
  ASSERT_TRUE(logo.save(QDir(G.m_MenuImagePath).filePath(QStringLiteral("logo.png"))));
  MainWindow& m = Make();
  test::WaitForPictures();
  EXPECT_TRUE(m.ssp상호->isHidden());
  EXPECT_TRUE(m.ssp상호->caption().isEmpty());
  EXPECT_FALSE(m.imp상호->isHidden());
  EXPECT_FALSE(m.ssp상호2->isHidden());
  EXPECT_EQ(m.ssp상호2->caption(), G.m_StoreName);
  EXPECT_EQ(m.imp상호->geometry(), m.ssp상호->geometry());
  const QImage drawn = m.imp상호->picture().toImage();
  ASSERT_EQ(drawn.size(), m.imp상호->size());
  // 200 x 50 fitted into 400 x 130: 400 x 100, white bands above and below.
  EXPECT_EQ(QColor(drawn.pixel(200, 65)), QColor(200, 0, 0));
  EXPECT_EQ(QColor(drawn.pixel(200, 5)), QColor(Qt::white));
}

// The logo is decoded once, not at every reset between guests.
TEST_F(MainWindowLoad, TheLogoIsDecodedOnceForEveryReset) {
  G.m_UseLogo = true;
  QImage logo(200, 50, QImage::Format_RGB32);
  logo.fill(QColor(200, 0, 0));
  ASSERT_TRUE(logo.save(QDir(G.m_MenuImagePath).filePath(QStringLiteral("logo.png"))));
  const int64_t before = PictureDecodes();
  MainWindow& m = Make();
  test::WaitForPictures();
  for (int guest = 0; guest < 3; ++guest) {
    ASSERT_TRUE(m.Init_Form(false));
    EXPECT_EQ(QColor(m.imp상호->picture().toImage().pixel(200, 65)), QColor(200, 0, 0));  // at once
  }
  test::WaitForPictures();
  EXPECT_EQ(PictureDecodes() - before, 1);
}

// A 48-megapixel photo as the logo is fitted in place of the name.
TEST_F(MainWindowLoad, ALargePhotoIsFittedAsTheLogo) {
  G.m_UseLogo = true;
  QDir().mkpath(G.m_MenuImagePath);
  {
    QFile f(QDir(G.m_MenuImagePath).filePath(QStringLiteral("logo.png")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(test::LargePhoto());
  }
  MainWindow& m = Make();
  test::WaitForPictures();
  const QImage drawn = m.imp상호->picture().toImage();
  ASSERT_EQ(drawn.size(), QSize(400, 130));
  // 4:3 fitted into 400 x 130: 173 x 130 at x = 114, white bands left and right.
  EXPECT_TRUE(test::Near(drawn.pixelColor(50, 65), Qt::white));
  EXPECT_TRUE(test::Near(drawn.pixelColor(150, 65), Qt::red));
  EXPECT_TRUE(test::Near(drawn.pixelColor(250, 65), Qt::blue));
  EXPECT_TRUE(test::Near(drawn.pixelColor(350, 65), Qt::white));
}

TEST_F(MainWindowLoad, LogoMissingKeepsThePicture) {
  G.m_UseLogo = true;
  MainWindow& m = Make();
  test::WaitForPictures();
  EXPECT_TRUE(m.imp상호->picture().isNull());
}

// A logo file that is no picture counts as missing: every reset still runs to its end.
TEST_F(MainWindowLoad, LogoThatCannotBeReadCountsAsMissing) {
  G.m_UseLogo = true;
  QDir().mkpath(G.m_MenuImagePath);
  QFile f(QDir(G.m_MenuImagePath).filePath(QStringLiteral("logo.png")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<html>");
  f.close();
  QStringList sunk;
  UtilLib::SetObserver([&](const QString& line) { sunk << line; });
  MainWindow& m = Make();
  EXPECT_TRUE(m.Init_Form(false));
  test::WaitForPictures();
  EXPECT_TRUE(sunk.isEmpty()) << sunk.value(0).toStdString();
  EXPECT_TRUE(m.imp상호->picture().isNull());
  EXPECT_EQ(m.ssp예상대기시간_커버->caption(), G.m_StoreName);
}

TEST_F(MainWindowLoad, BlinkingStartButton) {
  G.m_BlinkButton = true;
  MainWindow& m = Make();
  EXPECT_TRUE(m.StartButtonBlinking());
  EXPECT_EQ(m.BTN[0]->picture().cacheKey(), m.imgBtn(버튼그림::시작_깜빡임).cacheKey());
  m.BlinkTick();
  EXPECT_EQ(m.BTN[0]->picture().cacheKey(), m.imgBtn(버튼그림::시작).cacheKey());
  m.BlinkTick();
  EXPECT_EQ(m.BTN[0]->picture().cacheKey(), m.imgBtn(버튼그림::시작_깜빡임).cacheKey());
  G.m_BlinkButton = false;
  m.Init_Form(false);
  EXPECT_FALSE(m.StartButtonBlinking());
  EXPECT_EQ(m.BTN[0]->picture().cacheKey(), m.imgBtn(버튼그림::시작).cacheKey());
}

TEST_F(MainWindowLoad, PicturesOfTheButtonsAfterTheReset) {
  MainWindow& m = Make();
  EXPECT_EQ(m.BTN2[12]->picture().cacheKey(), m.imgBtn(버튼그림::키).cacheKey());
  EXPECT_EQ(m.BTN2[13]->picture().cacheKey(), m.imgBtn(버튼그림::넓은키).cacheKey());
  EXPECT_EQ(m.BTN3[0]->picture().cacheKey(), m.imgBtn(버튼그림::접수).cacheKey());
  EXPECT_EQ(m.BTN3[1]->picture().cacheKey(), m.imgBtn(버튼그림::확인).cacheKey());
}

TEST_F(MainWindowLoad, ANewScreenSizeTakesEffectAtTheNextFullReset) {
  MainWindow& m = Make();
  EXPECT_EQ(m.size(), QSize(1024, 768));
  G.m_ScreenSize = 1;
  EXPECT_TRUE(m.Init_Form(true));
  EXPECT_EQ(m.size(), QSize(1080, 960));
  EXPECT_EQ(m.BTN2[1]->geometry(), QRect(45, 320, 160, 110));
  EXPECT_EQ(m.imgBtn(버튼그림::넓은키).size(), QSize(325, 110));
  EXPECT_EQ(m.ssp상호->y(), 118);
  EXPECT_EQ(m.picFrame[4]->picture().size(), QSize(1080, 960));
}

TEST_F(MainWindowLoad, AChangedSkinFileIsReadAgain) {
  QTemporaryDir skins;
  for (const QString& f : QDir(SkinFolder()).entryList(QDir::Files))
    QFile::copy(QDir(SkinFolder()).filePath(f), skins.filePath(f));
  G.m_SkinPath = skins.path();
  MainWindow& m = Make();
  EXPECT_EQ(m.picFrame[6]->picture().size(), QSize(1024, 768));
  QImage other(64, 48, QImage::Format_RGB32);
  other.fill(Qt::red);
  QString error;
  ASSERT_TRUE(skin::WriteGif(other, skins.filePath(QStringLiteral("0105b1.gif")), &error));
  EXPECT_TRUE(m.Init_Form(false));
  EXPECT_EQ(m.picFrame[6]->picture().size(), QSize(64, 48));
}

// The start screen as a guest sees it, in both layouts, open all day.
class StartScreenLooks : public MainWindowTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    G.m_ScreenSize = GetParam();
    G.m_HoursGate = true;
    SetHours(QStringLiteral("00:00"), QStringLiteral("24:00"), QStringLiteral("24:00"));
  }
  // A logo as wide as its panel, on a ground of its own colour.
  void WriteLogo() {
    QImage logo(400, 130, QImage::Format_RGB32);
    logo.fill(QColor(0x1E, 0x6A, 0xE8));
    ASSERT_TRUE(logo.save(QDir(G.m_MenuImagePath).filePath(QStringLiteral("logo.png"))));
  }
};

// The staff corner's hot spots show nothing: where the corner lies the
// guest sees the start screen's own ground, or the logo where it reaches.
TEST_P(StartScreenLooks, StaffCornerShowsNothingOfItsOwn) {
  for (bool logo : {false, true}) {
    SCOPED_TRACE(logo ? "logo" : "name");
    G.m_UseLogo = logo;
    if (logo) WriteLogo();
    MainWindow& m = Make();
    ASSERT_TRUE(m.Init_Form(false));
    test::WaitForPictures();
    ASSERT_TRUE(m.picFrame[4]->isHidden());
    const QImage shot = m.grab().toImage();
    const QColor ground = m.picFrame[0]->backColor();
    const QRect logoAt(m.imp상호->mapTo(&m, QPoint(0, 0)), m.imp상호->size());
    const QImage logoShot = m.imp상호->grab().toImage();
    const QRect screen(m.picFrame[0]->mapTo(&m, QPoint(0, 0)), m.picFrame[0]->size());
    const QRect corner =
        QRect(m.picBackCMD[0]->mapTo(&m, QPoint(0, 0)), m.picBackCMD[0]->size()) & screen & m.rect();
    int wrong = 0, onLogo = 0;
    QPoint firstWrong;
    for (int y = corner.top(); y <= corner.bottom(); ++y) {
      for (int x = corner.left(); x <= corner.right(); ++x) {
        const QPoint at(x, y);
        const bool overLogo = logo && logoAt.contains(at);
        onLogo += overLogo;
        const QColor want = overLogo ? QColor(logoShot.pixel(at - logoAt.topLeft())) : ground;
        if (QColor(shot.pixel(at)) != want && wrong++ == 0) firstWrong = at;
      }
    }
    EXPECT_EQ(wrong, 0) << "first at " << firstWrong.x() << ", " << firstWrong.y();
    // Where the two meet (the small layout), the logo is the one seen.
    EXPECT_EQ(onLogo > 0, logo && GetParam() == 0);
  }
}

// What a caption adds to the window: the pixels where a grab with it differs
// from one without, inside rect.
struct Ink {
  int pixels = 0;
  QRect box;
  int offCard = 0;  // drawn where the bare picture is not the card's white
};
Ink InkOf(const QImage& named, const QImage& bare, const QRect& rect) {
  Ink ink;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (named.pixel(x, y) == bare.pixel(x, y)) continue;
      ++ink.pixels;
      ink.box |= QRect(x, y, 1, 1);
      ink.offCard += QColor(bare.pixel(x, y)) != QColor(Qt::white);
    }
  }
  return ink;
}

// The caption of card drawn by a panel of its font and width with room to
// spare and nothing under it: the whole name, as the layout tables place it
// when the panel has height.
// What the card's caption adds to `shown` (the card or a window holding it) within rect.
Ink CaptionInk(QWidget& shown, Panel3D& card, const QRect& rect) {
  const QString caption = card.caption();
  const QImage named = shown.grab().toImage();
  card.setCaption(QString());
  const QImage bare = shown.grab().toImage();
  card.setCaption(caption);
  return InkOf(named, bare, rect);
}

Ink WholeName(const Panel3D& card, int height) {
  Panel3D free;
  free.setBevel(Panel3D::Bevel::None);
  free.setBackColor(Qt::white);
  free.setFont(card.font());
  free.setAlignment(card.alignment());
  free.resize(card.width(), height);
  const QImage bare = free.grab().toImage();
  free.setCaption(card.caption());
  return InkOf(free.grab().toImage(), bare, free.rect());
}

// The store-name card shows the whole name, on one line or on two, on the
// card's white and clear of its greeting, as the guest sees the window (the
// guidance panel lies over the card's lower edge).
TEST_P(StartScreenLooks, TheWholeStoreNameStandsOnTheCard) {
  G.m_UseLogo = true;
  for (const char* name : {"한밭 손칼국수", "행복한 한우마을 본점 손칼국수"}) {
    SCOPED_TRACE(name);
    G.m_StoreName = QString::fromUtf8(name);
    MainWindow& m = Make();
    ASSERT_TRUE(m.Init_Form(false));
    Panel3D* card = m.ssp상호2;
    ASSERT_EQ(card->caption(), G.m_StoreName);
    const Ink shown = CaptionInk(m, *card, QRect(card->mapTo(&m, QPoint(0, 0)), card->size()));
    const Ink whole = WholeName(*card, 400);
    const int lines = G.m_StoreName.size() > 10 ? 2 : 1;
    const int lineHeight = QFontMetrics(card->font()).lineSpacing();
    ASSERT_GT(whole.box.height(), (lines - 1) * lineHeight + lineHeight / 2) << "the name takes " << lines << " lines";
    ASSERT_LT(whole.box.height(), lines * lineHeight + lineHeight / 2);
    // Nothing cut off or covered.
    EXPECT_NEAR(shown.pixels, whole.pixels, whole.pixels / 50);
    EXPECT_EQ(shown.box.size(), whole.box.size());
    // On the card's white: neither over the greeting nor off the card.
    EXPECT_EQ(shown.offCard, 0);
  }
}

// A store's own card pictures (in its skin folder) get the name where the
// layout tables put it: centred in the whole panel, as over no picture.
TEST_P(StartScreenLooks, AStoresOwnCardPictureHasTheNameWhereTheLayoutPutsIt) {
  QTemporaryDir skins;
  for (const QString& f : QDir(SkinFolder()).entryList(QDir::Files))
    ASSERT_TRUE(QFile::copy(QDir(SkinFolder()).filePath(f), skins.filePath(f)));
  G.m_SkinPath = skins.path();
  const Geo& panel = GetParam() == 1 ? Layout1080x960().ssp상호2 : Layout1024x768().ssp상호2;
  QImage own(int(panel.width), int(panel.height), QImage::Format_RGB32);
  own.fill(Qt::white);
  QString error;
  for (const char* file : {"0101b1.gif", "0101c1.gif"})
    ASSERT_TRUE(skin::WriteGif(own, skins.filePath(QString::fromLatin1(file)), &error)) << error.toStdString();
  G.m_UseLogo = true;
  for (const char* name : {"한밭 손칼국수", "행복한 한우마을 본점 손칼국수"}) {
    SCOPED_TRACE(name);
    G.m_StoreName = QString::fromUtf8(name);
    MainWindow& m = Make();
    ASSERT_TRUE(m.Init_Form(false));
    Panel3D* card = m.ssp상호2;
    ASSERT_EQ(card->picture().size(), own.size());
    const Ink shown = CaptionInk(*card, *card, card->rect());
    const Ink placed = WholeName(*card, card->height());
    EXPECT_EQ(shown.box, placed.box);
    EXPECT_NEAR(shown.pixels, placed.pixels, placed.pixels / 50);
  }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, StartScreenLooks, testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "w1080" : "w1024"; });

}  // namespace
}  // namespace kiosk::test
