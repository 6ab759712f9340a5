// Writes a picture of every screen in both layouts under the build folder
// (screenshots/main_window) for review, and checks what a picture can show
// by itself: the size, and that Hangul captions are drawn with real glyphs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QPainter>

#include "common/widgets/pictures.h"
#include "main_window_fixture.h"

#ifndef KIOSK_SCREENSHOT_DIR
// A relative default, resolved against the working directory when the build defines no folder.
#define KIOSK_SCREENSHOT_DIR "screenshots"
#endif

namespace kiosk::test {
namespace {

// Each instance builds a shown window in layout 0 or 1 at 12:00, with hours 10:00 to 26:30 and the
// hours gate on, then resets it.
class Screens : public MainWindowTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    G.m_ScreenSize = GetParam();
    G.m_HoursGate = true;
    clock_.now = QDateTime(QDate(2024, 3, 5), QTime(12, 0));
    SetHours(QStringLiteral("10:00"), QStringLiteral("26:30"), QStringLiteral("익일 02:30"));
    Make();
    w->show();
    Reset();
  }

  // A reset and what the reception settings then show: the waiting
  // figures, the submit key, the expected time instead of the cover.
  void Reset() {
    // Init_Form(false) resets without reading the button pictures again; every shot below starts
    // from this state.
    ASSERT_TRUE(w->Init_Form(false));
    w->lbl현재대기팀수[0]->setCaption(QStringLiteral("12"));
    w->lbl현재대기팀수[1]->setCaption(QStringLiteral("12"));
    w->lbl예상대기시간[0]->setCaption(QStringLiteral("35"));
    w->lbl예상대기시간[1]->setCaption(QStringLiteral("35"));
    w->ssp예상대기시간_커버->hide();
    w->ssp상호2->show();
    // Keys 13 and 14 share one keypad cell; 13 shows here, and the order-panel shot swaps them.
    w->BTN2[13]->show();
    w->BTN2[14]->hide();
    w->lblCount->setCaption(QStringLiteral("10"));
    w->lbl합석->setCaption(QStringLiteral("자리가 나면 다른 일행과 합석하셔도 괜찮으신가요?"));
    w->lblWaitSCM->setCaption(QStringLiteral("입장 순서가 되면\r\n카카오톡으로 알려 드립니다."));
  }

  // Moves from the start screen to the keypad by hand. The caption is the shown text, the tag
  // holds the digits, and lblPhoneA shows only while no digits are entered.
  void Keypad(const QString& shown, const QString& digits) {
    w->picFrame[0]->hide();
    w->picFrame[1]->show();
    w->m_CurrentScreen = 1;
    w->lblPhone[0]->setCaption(shown);
    SetTag(w->lblPhone[0], digits);
    w->lblPhoneA[0]->setVisible(digits.isEmpty());
  }

  // Passes through the keypad with a masked number, copies its caption to the party screen and
  // opens panel 0, 1 or 2. The shot names give these as total, men and women, and adults and
  // children.
  void PartySize(int panel) {
    Keypad(QStringLiteral("010-1**4-5678"), QStringLiteral("01012345678"));
    w->lblPhone[1]->setCaption(w->lblPhone[0]->caption());
    w->picFrame[1]->hide();
    w->picFrame[2]->show();
    w->m_CurrentScreen = 2;
    w->picFrame2[size_t(panel)]->show();
  }

  // A stand-in for the drawn cart list: two lines with their rows.
  void OrderPanel() {
    // The list is drawn into a pixmap the size of picList, with prices right-aligned in a box 95
    // pixels narrower than the list.
    const MainLayout& l = w->CurrentLayout();
    w->picFrameMenu->show();
    QPixmap list(w->picList->size());
    list.fill(Qt::white);
    QPainter p(&list);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = w->picList->font();
    f.setPixelSize(21);
    p.setFont(f);
    p.drawText(10, 30, QStringLiteral("1) 바지락 칼국수"));
    p.drawText(10, 110, QStringLiteral("2) 김치 만두"));
    f.setPixelSize(27);
    p.setFont(f);
    p.drawText(QRect(0, 50, l.picList.width - 95, 40), Qt::AlignRight, QStringLiteral("18,000원"));
    p.drawText(QRect(0, 130, l.picList.width - 95, 40), Qt::AlignRight, QStringLiteral("7,000원"));
    p.end();
    w->picList->setPicture(list);
    for (int i = 0; i < 2; ++i) {
      // Rows move to y = 10 and y = 90 with counts 2 and 1, beside the lines drawn at 30 and 110.
      w->SetNum_Frame[size_t(i)]->move(w->SetNum_Frame[size_t(i)]->x(), 10 + 80 * i);
      w->SetNum[size_t(i)]->setCaption(QString::number(2 - i));
      w->SetNum_Frame[size_t(i)]->show();
    }
    w->lbl주문금액->setCaption(QStringLiteral("25,000"));
  }

  // The grab must match the window size; files are named by layout and shot, such as
  // 1080x960_01_start.png.
  void Shot(const QString& name) {
    const QImage image = w->grab().toImage();
    EXPECT_EQ(image.size(), w->size()) << name.toStdString();
    const QString dir = QStringLiteral(KIOSK_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(
        QStringLiteral("%1_%2.png").arg(GetParam() == 1 ? QStringLiteral("1080x960") : QStringLiteral("1024x768"), name));
    EXPECT_TRUE(image.save(file)) << file.toStdString();
  }
};

TEST_P(Screens, EveryScreen) {
  Shot(QStringLiteral("01_start"));

  Keypad(QStringLiteral("010-1234-5678"), QStringLiteral("01012345678"));
  Shot(QStringLiteral("02_keypad"));
  Keypad(QString(), QString());
  Shot(QStringLiteral("03_keypad_empty"));

  Reset();
  Keypad(QStringLiteral("010-"), QStringLiteral("010"));
  w->BTN2[13]->hide();
  w->BTN2[14]->show();
  OrderPanel();
  Shot(QStringLiteral("04_keypad_order_panel"));

  Reset();
  PartySize(0);
  w->CMD3[2]->setCaption(QStringLiteral("2"));
  Shot(QStringLiteral("05_party_total"));

  Reset();
  PartySize(1);
  w->CMD3[5]->setCaption(QStringLiteral("3"));
  w->CMD3[8]->setCaption(QStringLiteral("1"));
  Shot(QStringLiteral("06_party_men_women"));
  // The seating question, once the party reaches the threshold.
  w->picFrame2[3]->show();
  // The submit button moves down to submitTopWithSeating while the seating panel shows.
  w->BTN3[0]->move(w->BTN3[0]->x(), w->CurrentLayout().submitTopWithSeating);
  Shot(QStringLiteral("07_party_seating"));

  Reset();
  PartySize(2);
  w->CMD3[11]->setCaption(QStringLiteral("2"));
  w->CMD3[14]->setCaption(QStringLiteral("1"));
  Shot(QStringLiteral("08_party_adults_children"));
  // The completion overlay is dimmed behind; its title and message are then changed in place for
  // the failure shot.
  w->picFrame[3]->show();
  DimBackground(*w->picFrame[3], 0, 0, 0);
  w->picFrame[3]->show();
  Shot(QStringLiteral("09_completion"));
  w->lblWaitTitle->setCaption(QStringLiteral("접수 실패"));
  w->lblWaitTitle->setForeColor(Qt::red);
  w->lblWaitSCM->setCaption(QStringLiteral("이미 신청된 번호입니다."));
  Shot(QStringLiteral("09b_completion_repeated"));

  Reset();
  w->picFrame[5]->show();
  // The backdrop overlay is raised above the other screens before dimming.
  w->picFrame[5]->raise();
  DimBackground(*w->picFrame[5], 0, 0, 0);
  Shot(QStringLiteral("10_backdrop"));

  // 09:30 is before the 10:00 opening, so the reset leaves the closed screen.
  clock_.now = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
  Reset();
  Shot(QStringLiteral("11_closed"));

  clock_.now = QDateTime(QDate(2024, 3, 5), QTime(12, 0));
  Reset();
  w->picFrame[6]->show();
  Shot(QStringLiteral("12_notice"));

  // With the logo flag on, a logo.png is drawn into the picture folder before the reset that loads
  // it.
  G.m_UseLogo = true;
  QImage logo(300, 120, QImage::Format_RGB32);
  logo.fill(Qt::white);
  QPainter p(&logo);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0xE8, 0x6A, 0x1E));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(10, 10, 100, 100));
  p.setPen(QColor(0x2D, 0x24, 0x1D));
  p.setFont(w->ssp상호->font());
  p.drawText(QRect(120, 0, 180, 120), Qt::AlignCenter, QStringLiteral("한밭"));
  p.end();
  ASSERT_TRUE(logo.save(QDir(G.m_MenuImagePath).filePath(QStringLiteral("logo.png"))));
  Reset();
  // Waits for the logo's decode so the grab shows it.
  test::WaitForPictures();
  Shot(QStringLiteral("13_start_logo"));
  // A name on two lines in the information area's card.
  G.m_StoreName = QStringLiteral("행복한 한우마을 본점 손칼국수");
  Reset();
  Shot(QStringLiteral("14_start_logo_long_name"));
}

// Every font on the window has real Hangul glyphs (Qt draws boxes otherwise
// and reports nothing).
TEST_P(Screens, HangulCaptionsHaveGlyphs) {
  // Only panels, touch labels and options supply a caption; other widgets give empty text and are
  // skipped.
  for (QWidget* c : w->findChildren<QWidget*>()) {
    QString text;
    if (auto* p = dynamic_cast<Panel3D*>(c)) text = p->caption();
    if (auto* t = dynamic_cast<TouchLabel*>(c)) text = t->caption();
    if (auto* o = dynamic_cast<Option3D*>(c)) text = o->caption();
    const QFontMetrics fm(c->font());
    for (QChar ch : text) {
      // 0xAC00 to 0xD7A3 is the block of precomposed Hangul syllables; other characters are not
      // checked.
      if (ch.unicode() >= 0xAC00 && ch.unicode() <= 0xD7A3) {
        EXPECT_TRUE(fm.inFont(ch)) << c->objectName().toStdString() << " " << text.toStdString();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, Screens, testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "w1080" : "w1024"; });

}  // namespace
}  // namespace kiosk::test
