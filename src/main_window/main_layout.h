#pragma once
#include <QString>
#include <array>
#include <cstdint>

#include "reception/order_list.h"

namespace kiosk {

// A control's place in its container, in pixels. Only the store-name panel of
// the start screen ever has a fractional value (see StoreNamePanelGeo).
struct Geo {
  double left = 0, top = 0, width = 0, height = 0;
  constexpr double right() const { return left + width; }
  constexpr double bottom() const { return top + height; }
  friend constexpr bool operator==(const Geo&, const Geo&) = default;
};

struct PixelSize {
  int width = 0, height = 0;
};

// A colour of the design. The design writes colours blue first (&HBBGGRR);
// Bgr() turns that notation into 0xRRGGBB so a value can be copied as written.
struct DesignColor {
  enum class Kind : uint8_t {
    Rgb,
    ButtonText,   // the platform's button text colour (black)
    ButtonFace,   // the platform's button face colour
    WindowColor,  // the platform's window background (white)
    Transparent,  // no background: the container shows through
    Container,    // the background of the container (set by the layout)
    Default,      // the control's own default
  };
  Kind kind = Kind::Default;
  uint32_t rgb = 0;  // 0xRRGGBB, for Kind::Rgb
  friend constexpr bool operator==(const DesignColor&, const DesignColor&) = default;
};

constexpr DesignColor Bgr(uint32_t bbggrr) {
  return {DesignColor::Kind::Rgb, ((bbggrr & 0xFFu) << 16) | (bbggrr & 0xFF00u) | ((bbggrr >> 16) & 0xFFu)};
}
constexpr DesignColor Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return {DesignColor::Kind::Rgb, (uint32_t(r) << 16) | (uint32_t(g) << 8) | b};
}
inline constexpr DesignColor kButtonText{DesignColor::Kind::ButtonText, 0};
inline constexpr DesignColor kButtonFace{DesignColor::Kind::ButtonFace, 0};
inline constexpr DesignColor kWindowColor{DesignColor::Kind::WindowColor, 0};
inline constexpr DesignColor kTransparent{DesignColor::Kind::Transparent, 0};
inline constexpr DesignColor kContainerBack{DesignColor::Kind::Container, 0};
inline constexpr DesignColor kDefaultColor{DesignColor::Kind::Default, 0};

// 0xRRGGBB of a colour, the platform colours resolved to their usual values.
uint32_t ResolvedRgb(const DesignColor& c);

// The design's font faces (Hangul fonts; the widget layer maps them to
// installed families).
namespace 글꼴 {
inline constexpr char16_t 잘난체[] = u"여기어때 잘난체";
inline constexpr char16_t 마포[] = u"Mapo당인리발전소";
inline constexpr char16_t 굴림[] = u"굴림";
}  // namespace 글꼴

struct LookFont {
  const char16_t* face = nullptr;
  double points = 0;
  bool bold = false;
  // Pixel size at 96 dots per inch (points x 4/3), halves to even.
  int PixelSize() const;
};

enum class TextAlign : uint8_t { Left, Center, Right };

struct DesignLook {
  const char16_t* caption = u"";  // fixed caption; run-time texts leave it ""
  LookFont font;
  DesignColor text = kDefaultColor;
  DesignColor back = kDefaultColor;
  TextAlign align = TextAlign::Center;
  bool wrap = false;
  bool border = false;  // a single border line
};

// The look of every control a guest reads or touches; the same in both layouts.
struct MainLooks {
  DesignLook keyDigit, keyBack, key010, keyClear, keySubmit, keyNext;
  DesignLook counterStepTotal, counterStep, counterCount;
  DesignLook phone, phoneHint, partyTitle;
  DesignLook waitTitle, waitMessage, countdown, openingHours;
  DesignLook waitTeams0, waitMinutes0, waitFigures1, orderTotal;
  DesignColor orderCoverBack;
  DesignLook storeName, storeName2, storeNameCover, guidance;
  DesignLook cartList;
  DesignLook rowStep, rowQuantity, rowDelete;
  DesignColor rowBorderLine;
  DesignLook privacyLink, termsLink;
  DesignColor guestAreaBack;  // picFrame(0) to picFrame(2)
  DesignColor homeBack;       // CMD(2) at rest
  DesignColor seatingBack;    // opt합셕 at rest
};
const MainLooks& Looks();

// Number of keypad keys and counter buttons.
inline constexpr int kKeyCount = 15;
inline constexpr int kCounterButtonCount = 15;
// One quantity row for every line of the largest cart a picker hands back.
inline constexpr int kCartRows = kOrderRowCount;

// One layout of the main window. Everything the reset places, plus the design
// placements that are the same in both layouts (repeated so a layout is
// complete on its own).
struct MainLayout {
  int screenSize;  // the m_ScreenSize value that selects it
  PixelSize window;

  // The information area (window children).
  Geo ssp상호2, ssp안내멘트, lbl현재대기팀수0, lbl예상대기시간0, ssp예상대기시간_커버;

  // Screens and the order panel.
  std::array<Geo, 7> picFrame;
  Geo picFrameMenu;

  // Start screen.
  Geo picBackCMD0, BTN0;
  double ssp상호Height;  // from the design; the rest is computed
  Geo imp상호Design;     // without the logo
  PixelSize picLogoSize;
  Geo lblConfig, lblTerminateCorner;  // inside picBackCMD(0) and (1)

  // Keypad screen.
  Geo picBackCMD1, Image1_2, Image1_0, lblPhone0;
  Geo lblPhoneA0Twips;  // inside lblPhone(0), in twips
  Geo lbl개인정보, lbl이용약관;
  PixelSize keySize, wideKeySize;
  std::array<int, 3> keyColumnLeft;
  int keyRowTop, keyRowStep;

  // Party-size screen.
  Geo CMD2, lbl고객수T, lblPhone1, BTN3_0;
  Geo counterPanel;  // picFrame2(0) to (2), one place
  Geo seatingPanel;  // picFrame2(3)
  std::array<Geo, 2> opt합셕;
  Geo lbl합석;
  std::array<Geo, kCounterButtonCount> CMD3;  // inside their counter panel
  // The submit button's Top while the seating question shows below the
  // counters, and without it.
  int submitTopWithSeating, submitTopWithoutSeating;

  // Completion overlay.
  Geo picFrame3, lblWaitTitle, lblWaitSCM, BTN3_1, lblCount;
  int completionCornerEllipse;

  // Closed screen and notice overlay.
  Geo lb영업시간, lblTerminate2, lblTerminate3;

  // Order panel.
  Geo picBack, picList, SetNum_Frame0;
  Geo SetNum_Sub, SetNum_Border, SetNum, SetNum_Add, Set_Delete;  // inside a row
  Geo picCover0, lbl주문금액, lbl메뉴추가, lbl예상대기시간1, lbl현재대기팀수1;

  // The full-window overlays brought to the front, in this order (the last
  // ends on top).
  std::array<int, 4> overlayRaiseOrder;
  // A modal window is framed by the dimmed backdrop picFrame(5).
  bool dimsBehindModal;
};

const MainLayout& Layout1080x960();
const MainLayout& Layout1024x768();
// 1 gives the 1080 x 960 layout, any other value the 1024 x 768 one.
const MainLayout& LayoutFor(int32_t screenSize);

// Place of keypad key index (0 to 14) on the layout's grid.
Geo KeyGeo(const MainLayout& l, int index);
// The start screen's store-name panel, computed from the start button and the
// corner panel; the Top keeps its fraction (117.5 in the 1080 x 960 layout).
Geo StoreNamePanelGeo(const MainLayout& l);
// picLogo in the start screen's bottom-right corner.
Geo PicLogoGeo(const MainLayout& l);
// The hint inside the number display, in pixels (twips / 15).
Geo PhoneHintGeo(const MainLayout& l);

// Whole pixels of a placement, halves to even.
struct PixelRect {
  int left = 0, top = 0, width = 0, height = 0;
  friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};
PixelRect ToPixels(const Geo& g);

// The window's top-left corner: the configured place with dual-monitor use,
// else centred on a screen of the given size (halves to even).
struct WindowOrigin {
  int left = 0, top = 0;
};
WindowOrigin WindowPlace(const MainLayout& l, bool dualMonitor, int leftO, int topO, int screenWidth,
                         int screenHeight);

}  // namespace kiosk
