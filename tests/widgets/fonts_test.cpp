/*
 * Checks that the kiosk's design font names resolve to installed Korean families, with point sizes
 * turned into pixels, and that a Hangul caption is drawn with real glyphs.
 */
#include <QFontInfo>
#include <QRawFont>

#include "common/widgets/fonts.h"
#include "common/widgets/touch.h"
#include "support/window_test.h"

namespace kiosk {
namespace {

using FontsTest = test::WindowTest;

TEST_F(FontsTest, DesignNamesMapToInstalledKoreanFamilies) {
  struct Row {
    const char* design;
    const char* family;
  };
  for (const Row& r : {Row{"여기어때 잘난체", "NanumSquareRound"}, Row{"나눔고딕", "NanumGothic"},
                       Row{"맑은 고딕", "NanumBarunGothic"}, Row{"굴림", "NanumGothic"}, Row{"Arial", "NanumGothic"}}) {
    // 24 points become 32 pixels at 4/3, the same factor PointsToPixels shows below: 9 to 12, 12
    // to 16, 36 to 48.
    const QFont f = DesignFont(QString::fromUtf8(r.design), 24, true);
    EXPECT_EQ(QFontInfo(f).family(), QString::fromUtf8(r.family)) << r.design;
    EXPECT_EQ(f.pixelSize(), 32);
    // The family must really hold the syllable 한, not merely match by name.
    EXPECT_TRUE(QRawFont::fromFont(f).supportsCharacter(QChar(u'한'))) << r.design;
  }
  EXPECT_EQ(PointsToPixels(9), 12);
  EXPECT_EQ(PointsToPixels(12), 16);
  EXPECT_EQ(PointsToPixels(36), 48);
}

// Without a Korean font every syllable is drawn as the same empty box.
TEST_F(FontsTest, AHangulCaptionIsDrawnWithRealGlyphs) {
  auto draw = [](const QString& caption) {
    Panel3D panel;
    panel.resize(60, 40);
    panel.setBevel(Panel3D::Bevel::None);
    panel.setBackColor(Qt::white);
    panel.setFont(DesignFont(QStringLiteral("나눔고딕"), 18));
    panel.setCaption(caption);
    return panel.grab().toImage();
  };
  // Each caption is drawn in a fresh panel of one size; han differs from blank only if something
  // was drawn, and from geul only if the glyphs are real rather than one shared box.
  const QImage han = draw(QStringLiteral("한")), geul = draw(QStringLiteral("글")), blank = draw(QString());
  EXPECT_NE(han, blank);
  EXPECT_NE(han, geul);
}

}  // namespace
}  // namespace kiosk
