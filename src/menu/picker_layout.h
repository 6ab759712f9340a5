#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>

namespace kiosk {

// The geometry of the two picker windows (1024 x 768 and 1080 x 960), in
// pixels of the window (cart rows: of the list).
struct PickerLayout {
  bool wide;
  int width, height;
  const char16_t* backgroundFile;
  int tiles, tileRows;  // 5 columns
  QPoint firstTile;
  int tileColumnPitch, tileRowPitch;
  int tabLeft, tabPitch, tabWidth;
  int cartRows, cartRowPitch;
  QRect cartViewport;        // picBack
  QRect shadowHole;          // left, top, right, bottom of the undimmed cart panel
  QRect priceCover;          // picCover(0)
  std::array<QRect, 8> commands;  // CmdLabel(0..7)
  QRect pageLabel;           // 페이지
  QPoint pageMarker;         // img페이지 at rest
  std::array<int, 3> markerTops;  // first, middle, last page
  QRect itemCount, total, countdown;
  int scrollStep;
  QRect dumpSpot;            // lbl컨트롤정보(0); empty when absent
};

inline constexpr int kTileWidth = 132, kTileHeight = 141;
// A tile's menu picture, at its top.
inline constexpr QSize kTilePicture(kTileWidth, 70);
inline constexpr int kCartRowWidth = 189, kCartRowHeight = 135;
inline constexpr int kTabHeight = 89;

const PickerLayout& NarrowPickerLayout();  // frmMenuSelectMain
const PickerLayout& WidePickerLayout();    // frmMenuSelectMainB
const PickerLayout& PickerLayoutFor(bool wide);

// Skin picture files of the picker.
namespace 피커그림 {
inline constexpr char16_t 배경[] = u"0501.gif";
inline constexpr char16_t 배경B[] = u"0501a.gif";
inline constexpr char16_t 메뉴[] = u"0502.gif";
inline constexpr char16_t 주문줄[] = u"0503a.gif";
}  // namespace 피커그림

}  // namespace kiosk
