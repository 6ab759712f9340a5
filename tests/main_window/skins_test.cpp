#include <gtest/gtest.h>

#include <QGuiApplication>
#include <algorithm>
#include <map>
#include <QSet>
#include <memory>

#include "main_window/main_layout.h"
#include "main_window/reset_rules.h"
#include "art.h"
#include "gif_writer.h"

#include <QPainter>
#include <QTemporaryDir>

std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv) {
  return std::make_unique<QGuiApplication>(argc, argv);
}

namespace kiosk {
namespace {

PixelSize SizeOf(const Geo& g) { return {int(g.width), int(g.height)}; }

// Each picture has the size of the control that shows it, in the layout that
// loads it: a picture of the wrong size is cut off or leaves a gap.
TEST(MainWindowSkins, EveryPictureHasItsControlsSize) {
  const MainLayout& big = Layout1080x960();
  const MainLayout& small = Layout1024x768();
  const std::map<QString, PixelSize> expected{
      {"b001.gif", SizeOf(big.BTN0)},          {"b002.gif", SizeOf(small.BTN0)},
      {"b011.gif", SizeOf(big.BTN0)},          {"b003.gif", big.keySize},
      {"b004.gif", big.keySize},               {"b005.gif", big.wideKeySize},
      {"b006.gif", big.wideKeySize},           {"b003a.gif", small.keySize},
      {"b004a.gif", small.keySize},            {"b005a.gif", small.wideKeySize},
      {"b006a.gif", small.wideKeySize},        {"b007.gif", SizeOf(big.BTN3_0)},
      {"b008.gif", SizeOf(small.BTN3_0)},      {"b009.gif", SizeOf(big.BTN3_1)},
      {"b010.gif", SizeOf(small.BTN3_1)},      {"0101a.gif", big.window},
      {"0101.gif", small.window},              {"0101c1.gif", SizeOf(big.ssp상호2)},
      {"0101b1.gif", SizeOf(small.ssp상호2)},  {"0101c2.gif", SizeOf(big.ssp안내멘트)},
      {"0101b2.gif", SizeOf(small.ssp안내멘트)}, {"0101d.gif", big.picLogoSize},
      {"0102.gif", SizeOf(big.picBackCMD0)},   {"0104z.gif", SizeOf(big.picFrameMenu)},
      {"0104.gif", SizeOf(small.picFrameMenu)}, {"0104a.gif", SizeOf(big.Image1_0)},
      {"0104b.gif", SizeOf(small.Image1_2)},   {"0104c0.gif", SizeOf(big.counterPanel)},
      {"0104c1.gif", SizeOf(small.counterPanel)}, {"0104c2.gif", SizeOf(big.counterPanel)},
      {"0104d.gif", SizeOf(small.picFrame3)},  {"0105a2.gif", big.window},
      {"0105a1.gif", small.window},            {"0105b2.gif", big.window},
      {"0105b1.gif", small.window},
  };
  QSet<QString> seen;
  skin::Registry pictures;
  skin::AddMainWindowPictures(pictures);
  for (const skin::Picture& p : pictures) {
    EXPECT_FALSE(seen.contains(p.name)) << p.name.toStdString() << " twice";
    seen.insert(p.name);
    auto it = expected.find(p.name);
    ASSERT_NE(it, expected.end()) << p.name.toStdString();
    EXPECT_EQ(p.size, QSize(it->second.width, it->second.height)) << p.name.toStdString();
  }
  EXPECT_EQ(seen.size(), qsizetype(expected.size()));
}

// Every file the window loads is painted.
TEST(MainWindowSkins, CoverEveryFileTheWindowLoads) {
  QSet<QString> painted;
  for (const skin::Picture& p : skin::AllPictures()) painted.insert(p.name);
  QStringList loaded = ButtonPictureFiles(0) + ButtonPictureFiles(1);
  for (const SkinFile& s : ConstructionSkins()) loaded << s.file;
  for (int size : {0, 1})
    for (const SkinFile& s : LayoutSkins(size)) loaded << s.file;
  for (const QString& f : loaded) EXPECT_TRUE(painted.contains(f)) << f.toStdString();
}

// The completion title reads a success, a failure or a wait: the panel's
// picture marks none of them, so the title's row across the panel is plain.
TEST(MainWindowSkins, CompletionPanelMarksNoOutcome) {
  skin::Registry pictures;
  skin::AddMainWindowPictures(pictures);
  const auto it = std::find_if(pictures.begin(), pictures.end(),
                               [](const skin::Picture& p) { return p.name == QStringLiteral("0104d.gif"); });
  ASSERT_NE(it, pictures.end());
  const QImage panel = skin::Render(*it);
  const Geo& title = Layout1024x768().lblWaitTitle;
  int marked = 0;
  for (int y = int(title.top); y < int(title.bottom()); ++y)
    for (int x = 0; x < panel.width(); ++x) marked += QColor(panel.pixel(x, y)) != QColor(Qt::white);
  EXPECT_EQ(marked, 0);
}

// A flat ground keeps its exact colour through the 256-colour file, so a
// skin meets the widget colour beside it without a seam.
TEST(MainWindowSkins, FlatGroundsKeepTheirExactColour) {
  QImage image(300, 120, QImage::Format_RGB32);
  image.fill(QColor(0xFB, 0xF8, 0xF4));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  for (int x = 0; x < 150; ++x) p.fillRect(x, 60, 1, 60, QColor(x, 255 - x, 90));
  p.setPen(QColor(0x2D, 0x24, 0x1D));
  p.setFont(skin::Rounded(40));
  p.drawText(QRect(0, 0, 300, 60), Qt::AlignCenter, QStringLiteral("대기 접수"));
  p.end();
  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(skin::WriteGif(image, dir.filePath("t.gif"), &error)) << error.toStdString();
  const QImage back(dir.filePath("t.gif"));
  ASSERT_EQ(back.size(), image.size());
  EXPECT_EQ(QColor(back.pixel(290, 5)), QColor(0xFB, 0xF8, 0xF4));
  EXPECT_EQ(QColor(back.pixel(250, 100)), QColor(0xFB, 0xF8, 0xF4));
}

}  // namespace
}  // namespace kiosk
