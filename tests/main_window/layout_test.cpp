/*
 * Checks the two fixed screen layouts and the design values they use: colours written blue-first,
 * font sizes turned into pixels, which layout a screen-size setting picks, where each keypad key
 * lands, and computed geometry for the store name panel, logo, hint and window placement. Geometry
 * is read from the layout objects returned by Layout1080x960() and Layout1024x768(), and
 * LayoutFor() must hand back those same objects. Containment and overlap checks walk both layouts,
 * so a mistyped coordinate in either one fails with the control's name and the layout's screen
 * size.
 */
#include <gtest/gtest.h>

#include <vector>

#include "main_window/main_layout.h"

namespace kiosk {
namespace {

TEST(DesignColor, BlueFirstNotationBecomesRgb) {
  // Mistaking &HBBGGRR for #RRGGBB would paint the team count blue and the
  // expected minutes cyan.
  EXPECT_EQ(Bgr(0x002E36E3).rgb, 0xE3362Eu);
  // The design colours below go through the same byte swap: 0x002E36E3 holds blue 2E, green 36 and
  // red E3, so its RGB value is 0xE3362E.
  EXPECT_EQ(Looks().waitTeams0.text.rgb, 0xE3362Eu);
  EXPECT_EQ(Looks().waitMinutes0.text.rgb, 0xFFD500u);
  EXPECT_EQ(Looks().counterStepTotal.text.rgb, 0x163772u);
  EXPECT_EQ(Looks().countdown.text.rgb, 0xEB372Cu);
  EXPECT_EQ(Looks().storeNameCover.back.rgb, 0x323236u);
  EXPECT_EQ(Looks().orderCoverBack.rgb, 0x2D241Du);
  EXPECT_EQ(Looks().storeName2.back.rgb, 0xFFC0FFu);
  EXPECT_EQ(Looks().waitMessage.back.rgb, 0xFFD500u);
  EXPECT_EQ(ResolvedRgb(kButtonFace), 0xF0F0F0u);
}

TEST(LookFont, PointsBecomePixelsAt96Dpi) {
  EXPECT_EQ(Looks().keyDigit.font.PixelSize(), 64);
  EXPECT_EQ(Looks().waitTeams0.font.PixelSize(), 133);
  EXPECT_EQ(Looks().phoneHint.font.PixelSize(), 43);
  EXPECT_EQ(Looks().partyTitle.font.PixelSize(), 24);
}

TEST(Layout, ScreenSizeChoosesTheLayout) {
  EXPECT_EQ(&LayoutFor(1), &Layout1080x960());
  // Only the value 1 selects the 1080x960 layout; 0, 2, negatives and large values all fall back
  // to 1024x768, and comparing addresses requires the same object each time.
  for (int other : {0, 2, -1, 100}) EXPECT_EQ(&LayoutFor(other), &Layout1024x768()) << other;
  EXPECT_EQ(Layout1080x960().window.width, 1080);
  EXPECT_EQ(Layout1080x960().window.height, 960);
  EXPECT_EQ(Layout1024x768().window.width, 1024);
  EXPECT_EQ(Layout1024x768().window.height, 768);
}

struct KeyCase {
  int screenSize, index;
  Geo expected;
};
class KeypadGrid : public testing::TestWithParam<KeyCase> {};
TEST_P(KeypadGrid, KeyLandsOnItsCell) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(KeyGeo(LayoutFor(c.screenSize), c.index), c.expected);
}
// In the 1080x960 layout keys are 160 by 110, in columns at 45, 210 and 375 (160 plus a 5-pixel
// gap) and rows 115 apart from 320, so key 6 sits in the third column of the second row at (375,
// 435); 11, 0 and 10 fill the fourth row. Keys 13 and 14 share one double cell, 2 × 160 + 5 = 325
// wide. The 1024x768 layout uses columns at 30, 195 and 360 and 90-high rows 95 apart.
INSTANTIATE_TEST_SUITE_P(Both, KeypadGrid,
                         testing::Values(KeyCase{1, 1, {45, 320, 160, 110}}, KeyCase{1, 6, {375, 435, 160, 110}},
                                         KeyCase{1, 11, {45, 665, 160, 110}}, KeyCase{1, 0, {210, 665, 160, 110}},
                                         KeyCase{1, 10, {375, 665, 160, 110}}, KeyCase{1, 12, {45, 780, 160, 110}},
                                         KeyCase{1, 13, {210, 780, 325, 110}}, KeyCase{1, 14, {210, 780, 325, 110}},
                                         KeyCase{0, 9, {360, 445, 160, 90}}, KeyCase{0, 7, {30, 445, 160, 90}},
                                         KeyCase{0, 12, {30, 635, 160, 90}}, KeyCase{0, 14, {195, 635, 325, 90}}));

// Indices stop below 14 because key 14 shares key 13's cell. Each pair is compared once, and
// rectangles that only touch at an edge count as apart.
TEST(Layout, KeysNeverOverlapAndStayOnTheKeypadScreen) {
  for (const MainLayout* l : {&Layout1080x960(), &Layout1024x768()}) {
    for (int a = 0; a < 14; ++a) {
      const Geo g = KeyGeo(*l, a);
      EXPECT_LE(g.right(), l->picFrame[1].width) << a;
      EXPECT_LE(g.bottom(), l->picFrame[1].height) << a;
      EXPECT_GE(g.top, l->lblPhone0.bottom()) << a;
      for (int b = a + 1; b < 14; ++b) {
        const Geo h = KeyGeo(*l, b);
        const bool apart = g.right() <= h.left || h.right() <= g.left || g.bottom() <= h.top || h.bottom() <= g.top;
        EXPECT_TRUE(apart) << a << " and " << b << " in layout " << l->screenSize;
      }
    }
  }
}

TEST(Layout, StoreNamePanelIsComputedFromTheStartButton) {
  const Geo big = StoreNamePanelGeo(Layout1080x960());
  // The top stays fractional in the layout; only ToPixels rounds it, and 117.5 rounds half to
  // even, to 118.
  EXPECT_EQ(big, (Geo{95, 117.5, 400, 130}));
  EXPECT_EQ(ToPixels(big).top, 118);  // halves to even
  EXPECT_EQ(StoreNamePanelGeo(Layout1024x768()), (Geo{75, 70, 400, 130}));
}

TEST(Layout, LogoCornerAndHintAreComputed) {
  EXPECT_EQ(PicLogoGeo(Layout1080x960()), (Geo{478, 881, 100, 75}));
  EXPECT_EQ(PicLogoGeo(Layout1024x768()), (Geo{450, 685, 100, 75}));
  EXPECT_EQ(PhoneHintGeo(Layout1080x960()), (Geo{10, 20, 561, 51}));
  EXPECT_EQ(PhoneHintGeo(Layout1024x768()), (Geo{10, 20, 536, 51}));
}

TEST(Layout, GuestScreensReachOnePixelPastTheRightEdge) {
  for (const MainLayout* l : {&Layout1080x960(), &Layout1024x768()}) {
    // The three guest screens run one pixel past the window's right edge, while the overlays at
    // indices 3 to 6 cover the window exactly from its origin.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(l->picFrame[size_t(i)].right(), l->window.width + 1);
    for (int i = 3; i < 7; ++i) EXPECT_EQ(l->picFrame[size_t(i)], (Geo{0, 0, double(l->window.width), double(l->window.height)}));
  }
  EXPECT_EQ(Layout1080x960().picFrame[0].height, 956);
  EXPECT_EQ(Layout1080x960().picFrame[1].height, 950);
}

// Children that lie inside their container: a mistyped number shows as a
// control cut off at the edge.
TEST(Layout, ChildrenFitTheirContainers) {
  for (const MainLayout* l : {&Layout1080x960(), &Layout1024x768()}) {
    struct Pair {
      const char* name;
      Geo child, container;
      double slack = 0;  // pixels the layout lets it run past the edge
    };
    const Geo window{0, 0, double(l->window.width), double(l->window.height)};
    const Geo row{0, 0, l->SetNum_Frame0.width, l->SetNum_Frame0.height};
    std::vector<Pair> pairs{
        {"ssp상호2", l->ssp상호2, window},
        {"ssp안내멘트", l->ssp안내멘트, window},
        {"cover", l->ssp예상대기시간_커버, window},
        // The staff corners run 4 pixels past the 550-wide screens.
        {"picBackCMD0", l->picBackCMD0, l->picFrame[0], 4},
        {"BTN0", l->BTN0, l->picFrame[0]},
        {"ssp상호", StoreNamePanelGeo(*l), l->picFrame[0]},
        {"picBackCMD1", l->picBackCMD1, l->picFrame[1], 4},
        {"Image1_0", l->Image1_0, l->picFrame[1]},
        {"BTN3_0", l->BTN3_0, l->picFrame[2]},
        {"counters", l->counterPanel, l->picFrame[2]},
        {"seating", l->seatingPanel, l->picFrame[2]},
        {"picFrame3", l->picFrame3, window},
        {"OK", l->BTN3_1, l->picFrame3},
        {"hours", l->lb영업시간, window},
        {"close corner", l->lblTerminate2, window},
        {"picBack", l->picBack, l->picFrameMenu},
        {"row", l->SetNum_Frame0, l->picList},
        {"delete", l->Set_Delete, row},
        {"menu button", l->lbl메뉴추가, l->picFrameMenu},
    };
    for (const Geo& b : l->CMD3) pairs.push_back({"counter button", b, l->counterPanel});
    for (const Pair& p : pairs) {
      EXPECT_GE(p.child.left, 0) << p.name;
      EXPECT_GE(p.child.top, 0) << p.name;
      // Child coordinates are relative to the container, so the right edge is compared with the
      // container's width plus any slack, not with its right edge.
      EXPECT_LE(p.child.right(), p.container.width + p.slack) << p.name << " layout " << l->screenSize;
      EXPECT_LE(p.child.bottom(), p.container.height) << p.name << " layout " << l->screenSize;
    }
    // The total lies on its cover (both in the order panel).
    EXPECT_GE(l->lbl주문금액.left, l->picCover0.left);
    EXPECT_GE(l->lbl주문금액.top, l->picCover0.top);
    EXPECT_LE(l->lbl주문금액.right(), l->picCover0.right());
    EXPECT_LE(l->lbl주문금액.bottom(), l->picCover0.bottom());
  }
}

TEST(Layout, OverlayStackingDiffersByLayout) {
  // The last one raised ends on top.
  EXPECT_EQ(Layout1080x960().overlayRaiseOrder.back(), 6);
  EXPECT_EQ(Layout1024x768().overlayRaiseOrder.back(), 3);
  EXPECT_TRUE(Layout1080x960().dimsBehindModal);
  EXPECT_FALSE(Layout1024x768().dimsBehindModal);
}

// The seating question lies below the counter panel and the submit button
// below the question while it shows, so no control covers another.
TEST(Layout, SeatingQuestionAndSubmitBelowTheCounters) {
  EXPECT_EQ(Layout1024x768().submitTopWithSeating, 635);
  EXPECT_EQ(Layout1024x768().submitTopWithoutSeating, 500);
  EXPECT_EQ(Layout1080x960().submitTopWithSeating, 795);
  EXPECT_EQ(Layout1080x960().submitTopWithoutSeating, 715);
  for (const MainLayout* l : {&Layout1080x960(), &Layout1024x768()}) {
    SCOPED_TRACE(l->screenSize);
    // Without the seating question the submit button keeps its layout position; with it, the
    // button must still end inside the party screen.
    EXPECT_EQ(l->BTN3_0.top, l->submitTopWithoutSeating);
    EXPECT_GT(l->submitTopWithoutSeating, l->counterPanel.bottom());
    EXPECT_GT(l->seatingPanel.top, l->counterPanel.bottom());
    EXPECT_GT(l->submitTopWithSeating, l->seatingPanel.bottom());
    EXPECT_LE(l->submitTopWithSeating + l->BTN3_0.height, l->picFrame[2].height);
  }
}

TEST(WindowPlace, DualMonitorOrCentred) {
  const MainLayout& big = Layout1080x960();
  const WindowOrigin dual = WindowPlace(big, true, 1920, 0, 1024, 768);
  EXPECT_EQ(dual.left, 1920);
  EXPECT_EQ(dual.top, 0);
  const WindowOrigin centred = WindowPlace(big, false, 1920, 0, 1920, 1080);
  // Centring halves the spare room: (1920 − 1080) / 2 = 420 and (1080 − 960) / 2 = 60. With the
  // dual-monitor flag the window takes the given desktop origin instead.
  EXPECT_EQ(centred.left, 420);
  EXPECT_EQ(centred.top, 60);
  // Odd differences round half to even.
  EXPECT_EQ(WindowPlace(Layout1024x768(), false, 0, 0, 1025, 771).left, 0);
  EXPECT_EQ(WindowPlace(Layout1024x768(), false, 0, 0, 1025, 771).top, 2);
}

}  // namespace
}  // namespace kiosk
