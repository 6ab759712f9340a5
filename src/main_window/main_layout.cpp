/*
 * Holds the main window's two fixed placements, 1080 x 960 and 1024 x 768, and one set of looks
 * shared by both, as constant tables that the accessors return by reference. Callers choose a
 * table by its screen-size value through LayoutFor and read the stored placements directly. The
 * keypad keys, the store-name panel, the logo and the phone hint are not stored. They are computed
 * from a table's fields on each call, so changing a base field moves them as well. ToPixels and
 * WindowPlace turn the design's fractional values into whole pixels, rounding halves to even, and
 * ResolvedRgb maps the symbolic colours to fixed values. Nothing here changes after start-up.
 */
#include "main_window/main_layout.h"

#include "common/misc.h"

namespace kiosk {

namespace {

// 1440 twips per inch divided by 96 dots per inch gives 15; PhoneHintGeo divides by it.
constexpr double kTwipsPerPixel = 15;  // the hint's design unit at 96 dots per inch

// Counter buttons, the same in both layouts: minus 3k, plus 3k+1, count 3k+2.
constexpr std::array<Geo, kCounterButtonCount> kCounters{{
    {220, 88, 66, 66},  {401, 87, 66, 66},  {291, 88, 108, 66},   // total
    {220, 21, 68, 66},  {401, 21, 67, 66},  {290, 22, 108, 66},   // men
    {220, 153, 68, 66}, {401, 153, 67, 66}, {289, 153, 108, 66},  // women
    {220, 22, 68, 66},  {401, 22, 67, 66},  {291, 22, 108, 66},   // adults
    {220, 153, 68, 66}, {401, 153, 67, 66}, {290, 153, 108, 66},  // children
}};

// Selected by screenSize 1. Designated initializers must follow MainLayout's declaration order,
// and MainLayout has no default member values, so any member left out here would be zero. CMD3
// shares kCounters with the other layout. The raise order 3, 4, 5, 6 leaves picFrame(6), the
// notice, on top.
const MainLayout k1080{
    .screenSize = 1,
    .window = {1080, 960},
    .ssp상호2 = {30, 30, 440, 150},
    .ssp안내멘트 = {60, 170, 400, 250},
    .lbl현재대기팀수0 = {90, 533, 300, 176},
    .lbl예상대기시간0 = {240, 820, 165, 82},
    .ssp예상대기시간_커버 = {20, 775, 460, 165},
    .picFrame = {{{503, 4, 578, 956},
                  {503, 4, 578, 950},
                  {503, 4, 578, 950},
                  {0, 0, 1080, 960},
                  {0, 0, 1080, 960},
                  {0, 0, 1080, 960},
                  {0, 0, 1080, 960}}},
    .picFrameMenu = {0, 0, 503, 960},
    .picBackCMD0 = {409, 10, 160, 80},
    .BTN0 = {115, 345, 360, 330},
    .ssp상호Height = 130,
    .imp상호Design = {10, 60, 91, 66},
    .picLogoSize = {100, 75},
    .lblConfig = {0, 0, 80, 60},
    .lblTerminateCorner = {80, 0, 80, 60},
    .picBackCMD1 = {414, 0, 160, 76},
    .Image1_2 = {55, 45, 310, 36},
    .Image1_0 = {60, 230, 460, 60},
    .lblPhone0 = {-1, 105, 580, 100},
    .lblPhoneA0Twips = {150, 300, 8415, 765},
    .lbl개인정보 = {130, 175, 150, 40},
    .lbl이용약관 = {30, 175, 95, 40},
    .keySize = {160, 110},
    .wideKeySize = {325, 110},
    .keyColumnLeft = {45, 210, 375},
    .keyRowTop = 320,
    .keyRowStep = 115,
    .CMD2 = {499, 1, 80, 60},
    .lbl고객수T = {65, 65, 405, 36},
    .lblPhone1 = {-5, 150, 580, 100},
    .BTN3_0 = {60, 715, 460, 90},
    .counterPanel = {50, 350, 480, 240},
    // Below the counter panel, as in the small layout, so that it never
    // covers a counter.
    .seatingPanel = {15, 610, 540, 180},
    .opt합셕 = {{{35, 5, 220, 91}, {280, 5, 220, 91}}},
    .lbl합석 = {5, 105, 505, 81},
    .CMD3 = kCounters,
    .submitTopWithSeating = 795,
    .submitTopWithoutSeating = 715,
    .picFrame3 = {230, 155, 622, 617},
    .lblWaitTitle = {205, 90, 344, 55},
    .lblWaitSCM = {50, 175, 524, 216},
    .BTN3_1 = {100, 405, 450, 90},
    .lblCount = {10, 520, 174, 65},
    .completionCornerEllipse = 30,
    .lb영업시간 = {20, 487, 976, 71},
    .lblTerminate2 = {970, 40, 95, 80},
    .lblTerminate3 = {970, 40, 95, 80},
    .picBack = {2, 87, 494, 618},
    .picList = {0, 0, 494, 790},
    .SetNum_Frame0 = {280, 10, 205, 40},
    .SetNum_Sub = {0, 0, 44, 39},
    .SetNum_Border = {43, 0, 52, 39},
    .SetNum = {44, 0, 50, 34},
    .SetNum_Add = {94, 0, 45, 39},
    .Set_Delete = {160, 0, 45, 40},
    .picCover0 = {15, 720, 330, 70},
    .lbl주문금액 = {30, 735, 284, 45},
    .lbl메뉴추가 = {355, 725, 130, 70},
    .lbl예상대기시간1 = {235, 867, 205, 80},
    .lbl현재대기팀수1 = {5, 865, 155, 80},
    .overlayRaiseOrder = {3, 4, 5, 6},
    .dimsBehindModal = true,
};

// Unlike k1080, the raise order runs 6, 5, 4, 3, so picFrame(3), the completion screen, ends on
// top. dimsBehindModal is false, so no dimmed backdrop frames modal windows here.
const MainLayout k1024{
    .screenSize = 0,
    .window = {1024, 768},
    .ssp상호2 = {35, 25, 400, 110},
    .ssp안내멘트 = {35, 130, 400, 200},
    .lbl현재대기팀수0 = {72, 413, 300, 176},
    .lbl예상대기시간0 = {210, 640, 165, 82},
    .ssp예상대기시간_커버 = {20, 630, 430, 120},
    .picFrame = {{{475, 4, 550, 760},
                  {475, 4, 550, 760},
                  {475, 4, 550, 760},
                  {0, 0, 1024, 768},
                  {0, 0, 1024, 768},
                  {0, 0, 1024, 768},
                  {0, 0, 1024, 768}}},
    .picFrameMenu = {0, 0, 475, 768},
    .picBackCMD0 = {394, 10, 160, 80},
    .BTN0 = {95, 250, 360, 330},
    .ssp상호Height = 130,
    .imp상호Design = {10, 60, 91, 66},
    .picLogoSize = {100, 75},
    .lblConfig = {0, 0, 80, 60},
    .lblTerminateCorner = {80, 0, 80, 60},
    .picBackCMD1 = {394, 0, 160, 76},
    .Image1_2 = {40, 25, 310, 36},
    .Image1_0 = {45, 180, 460, 60},
    .lblPhone0 = {-1, 75, 555, 100},
    .lblPhoneA0Twips = {150, 300, 8040, 765},
    .lbl개인정보 = {130, 175, 150, 40},
    .lbl이용약관 = {30, 175, 95, 40},
    .keySize = {160, 90},
    .wideKeySize = {325, 90},
    .keyColumnLeft = {30, 195, 360},
    .keyRowTop = 255,
    .keyRowStep = 95,
    .CMD2 = {464, 1, 80, 60},
    .lbl고객수T = {45, 20, 405, 36},
    .lblPhone1 = {-5, 70, 555, 100},
    .BTN3_0 = {45, 500, 460, 90},
    .counterPanel = {30, 190, 480, 240},
    .seatingPanel = {5, 450, 540, 180},
    .opt합셕 = {{{35, 5, 220, 91}, {280, 5, 220, 91}}},
    .lbl합석 = {5, 105, 505, 81},
    .CMD3 = kCounters,
    .submitTopWithSeating = 635,
    .submitTopWithoutSeating = 500,
    .picFrame3 = {200, 70, 622, 617},
    .lblWaitTitle = {205, 90, 344, 55},
    .lblWaitSCM = {50, 175, 524, 216},
    .BTN3_1 = {100, 405, 450, 90},
    .lblCount = {10, 520, 174, 65},
    .completionCornerEllipse = 30,
    .lb영업시간 = {20, 387, 976, 71},
    .lblTerminate2 = {915, 40, 95, 80},
    .lblTerminate3 = {915, 40, 95, 80},
    .picBack = {2, 87, 469, 423},
    .picList = {0, 0, 469, 423},
    .SetNum_Frame0 = {255, 10, 205, 40},
    .SetNum_Sub = {0, 0, 44, 39},
    .SetNum_Border = {43, 0, 52, 39},
    .SetNum = {44, 0, 50, 34},
    .SetNum_Add = {94, 0, 45, 39},
    .Set_Delete = {160, 0, 45, 40},
    .picCover0 = {15, 525, 310, 70},
    .lbl주문금액 = {30, 540, 264, 45},
    .lbl메뉴추가 = {330, 525, 130, 70},
    .lbl예상대기시간1 = {235, 667, 170, 80},
    .lbl현재대기팀수1 = {5, 665, 145, 176},
    .overlayRaiseOrder = {6, 5, 4, 3},
    .dimsBehindModal = false,
};

// Bold unless a third argument says otherwise; in kLooks only partyTitle and guidance pass false.
LookFont F(const char16_t* face, double points, bool bold = true) { return {face, points, bold}; }

// Fields must stay in MainLooks' declaration order. Colours written with Bgr use the design's
// blue-first notation, so leading zeros change nothing: Bgr(0x00D5FF) and Bgr(0x0000D5FF) are the
// same colour.
const MainLooks kLooks{
    .keyDigit = {u"", F(글꼴::잘난체, 48), Bgr(0x2E2E2E), Bgr(0xFFFFFF)},
    .keyBack = {u"<-", F(글꼴::잘난체, 48), Bgr(0x2E2E2E), Bgr(0xFFFFFF)},
    .key010 = {u"010", F(글꼴::잘난체, 44.25), Bgr(0x2E2E2E), Bgr(0xFFFFFF)},
    .keyClear = {u"CLR", F(글꼴::잘난체, 44.25), Bgr(0x2E2E2E), Bgr(0xFFFFFF)},
    .keySubmit = {u"접수", F(글꼴::잘난체, 38.25), Bgr(0x2E2E2E), Bgr(0xFFFFFF)},
    .keyNext = {u"다음", F(글꼴::잘난체, 38.25), Bgr(0x2E2E2E), Bgr(0xFFFFFF)},
    .counterStepTotal = {u"", F(글꼴::잘난체, 27.75), Bgr(0x723716), Bgr(0xEFEFEF)},
    .counterStep = {u"", F(글꼴::잘난체, 27.75), Bgr(0x723716), Bgr(0xE7E7E7)},
    .counterCount = {u"0", F(글꼴::잘난체, 39.75), Bgr(0x000000), Bgr(0xFFFFFF)},
    .phone = {u"", F(글꼴::잘난체, 42), Bgr(0x000000), Bgr(0xEFEFEF)},
    .phoneHint = {u"휴대폰 번호를 입력하세요.", F(글꼴::마포, 32.25), Bgr(0x00606060), kTransparent},
    .partyTitle = {u"고객수를 입력해 주세요", F(글꼴::마포, 18, false), Bgr(0x00404040), kTransparent},
    .waitTitle = {u"접수 완료", F(글꼴::잘난체, 38.25), Bgr(0x000000), kTransparent, TextAlign::Center, true},
    .waitMessage = {u"", F(글꼴::마포, 32.25), kButtonText, Bgr(0x00D5FF)},
    .countdown = {u"10", F(글꼴::잘난체, 48), Bgr(0x002C37EB), kTransparent, TextAlign::Right, true},
    .openingHours = {u"", F(글꼴::잘난체, 39.75), kButtonText, kButtonFace},
    .waitTeams0 = {u"", F(글꼴::잘난체, 99.75), Bgr(0x002E36E3), kTransparent},
    .waitMinutes0 = {u"", F(글꼴::잘난체, 65.25), Bgr(0x0000D5FF), kTransparent},
    .waitFigures1 = {u"", F(글꼴::잘난체, 63.75), Bgr(0x0000D5FF), kTransparent, TextAlign::Right},
    .orderTotal = {u"", F(글꼴::잘난체, 32.25), Bgr(0x00FFFFFF), kTransparent, TextAlign::Right, true},
    .orderCoverBack = Bgr(0x001D242D),
    .storeName = {u"", F(글꼴::잘난체, 32.25), Bgr(0x000000), kContainerBack},
    .storeName2 = {u"", F(글꼴::잘난체, 32.25), Bgr(0x000000), Bgr(0xFFC0FF)},
    .storeNameCover = {u"", F(글꼴::잘난체, 32.25), Bgr(0xFFFFFF), Bgr(0x363232)},
    .guidance = {u"", F(글꼴::마포, 20.25, false), kButtonText, kButtonFace},
    .cartList = {u"", F(글꼴::마포, 12), kDefaultColor, kWindowColor, TextAlign::Left},
    .rowStep = {u"", F(글꼴::마포, 21.75), Bgr(0x00000000), Bgr(0x00CECECE), TextAlign::Center, false, true},
    .rowQuantity = {u"1", F(글꼴::잘난체, 27.75), kDefaultColor, kTransparent},
    .rowDelete = {u"x", F(글꼴::굴림, 26.25), Bgr(0x009E9E9E), Bgr(0x00FFFFFF)},
    .rowBorderLine = Bgr(0x00000000),
    // The links and the guest-area colours are not fixed by the design; these
    // match the skin pictures.
    .privacyLink = {u"개인정보처리방침", F(글꼴::마포, 12), Rgb(0x7A, 0x6E, 0x64), kTransparent},
    .termsLink = {u"이용약관", F(글꼴::마포, 12), Rgb(0x7A, 0x6E, 0x64), kTransparent},
    // White, as the start screen's corner and its white hot spot.
    .guestAreaBack = Rgb(0xFF, 0xFF, 0xFF),
    .homeBack = Bgr(0xFFFFFF),
    .seatingBack = Rgb(231, 231, 231),
};

}  // namespace

uint32_t ResolvedRgb(const DesignColor& c) {
  switch (c.kind) {
    case DesignColor::Kind::Rgb: return c.rgb;
    case DesignColor::Kind::ButtonText: return 0x000000;
    case DesignColor::Kind::ButtonFace: return 0xF0F0F0;
    case DesignColor::Kind::WindowColor: return 0xFFFFFF;
    // Transparent, Container and Default have no colour of their own, so they all resolve to
    // white.
    default: return 0xFFFFFF;
  }
}

// Converts points to pixels at 96 dpi. For example, 48 points gives 64 px and 32.25 points gives
// 43 px; a result ending in .5 rounds to the even neighbour.
int LookFont::PixelSize() const { return int(RoundHalfEven(points * 4.0 / 3.0)); }

// References to namespace-scope constants, valid for the whole run.
const MainLooks& Looks() { return kLooks; }

const MainLayout& Layout1080x960() { return k1080; }
const MainLayout& Layout1024x768() { return k1024; }
// Only 1 selects k1080; 0, negative values and unknown values all fall back to k1024.
const MainLayout& LayoutFor(int32_t screenSize) { return screenSize == 1 ? k1080 : k1024; }

// Looks up the key's row and column, then places it on the grid. In k1080, index 5 sits at row 1,
// column 1, giving left 210, top 320 + 115 = 435, size 160 x 110.
Geo KeyGeo(const MainLayout& l, int index) {
  // Row and column of each key: digits 1-9 in reading order, then
  // "010" 0 "<-", then clear and the wide submit/next key.
  static constexpr std::array<std::array<int, 2>, kKeyCount> kCell{{
      {3, 1}, {0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0},
      {2, 1}, {2, 2}, {3, 2}, {3, 0}, {4, 0}, {4, 1}, {4, 1},
  }};
  // An out-of-range index yields an all-zero Geo rather than reading past kCell.
  if (index < 0 || index >= kKeyCount) return {};
  const auto [row, column] = kCell[size_t(index)];
  // The last two indices (13 and 14) use the wide size and share cell row 4, column 1, so they lie
  // exactly on top of each other. In k1080 they sit at left 210, top 780, size 325 x 110.
  const PixelSize size = index >= kKeyCount - 2 ? l.wideKeySize : l.keySize;
  return {double(l.keyColumnLeft[size_t(column)]), double(l.keyRowTop + row * l.keyRowStep), double(size.width),
          double(size.height)};
}

// Centres the panel vertically between the corner panel and the start button, then shifts it 50
// up. For k1080, e = 90 and the top is (345 - 90 - 100) / 2 + 90 - 50 = 117.5, with left 95 and
// width 400. For k1024 the top is 70.
Geo StoreNamePanelGeo(const MainLayout& l) {
  // Rounding the bottom keeps e whole, so the only possible fraction comes from halving.
  const double e = double(RoundHalfEven(l.picBackCMD0.bottom()));
  return {l.BTN0.left - 20, (l.BTN0.top - e - 100) / 2 + e - 50, l.BTN0.width + 40, l.ssp상호Height};
}

// Uses picFrame(0)'s own coordinates, not the window's. For k1080 (frame 578 x 956, logo 100 x
// 75), this gives left 478 and top 881.
Geo PicLogoGeo(const MainLayout& l) {
  const Geo& frame = l.picFrame[0];
  return {frame.width - l.picLogoSize.width, frame.height - l.picLogoSize.height, double(l.picLogoSize.width),
          double(l.picLogoSize.height)};
}

// For k1080, {150, 300, 8415, 765} twips becomes {10, 20, 561, 51} pixels; k1024's width of 8040
// gives 536.
Geo PhoneHintGeo(const MainLayout& l) {
  const Geo& t = l.lblPhoneA0Twips;
  return {t.left / kTwipsPerPixel, t.top / kTwipsPerPixel, t.width / kTwipsPerPixel, t.height / kTwipsPerPixel};
}

PixelRect ToPixels(const Geo& g) {
  return {int(RoundHalfEven(g.left)), int(RoundHalfEven(g.top)), int(RoundHalfEven(g.width)),
          int(RoundHalfEven(g.height))};
}

// Without dual-monitor use, the window is centred. The 1080 x 960 layout on a 1920 x 1080 screen
// lands at left 420, top 60; the 1024 x 768 one on the same screen lands at 448, 156.
WindowOrigin WindowPlace(const MainLayout& l, bool dualMonitor, int leftO, int topO, int screenWidth,
                         int screenHeight) {
  // The configured origin is returned as given; the layout and screen size play no part.
  if (dualMonitor) return {leftO, topO};
  return {int(RoundHalfEven((screenWidth - l.window.width) / 2.0)),
          int(RoundHalfEven((screenHeight - l.window.height) / 2.0))};
}

}  // namespace kiosk
