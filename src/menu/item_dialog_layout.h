#pragma once

// Where the item dialogs' controls lie, shared with the skin generator so
// that the skin's button faces sit under the touch areas.
namespace kiosk::item_layout {

struct Box {
  int left, top, width, height;
};

// The plain item dialog (skin "0504.gif").
namespace plain {
inline constexpr Box window{0, 0, 645, 596};
inline constexpr Box 메뉴사진{8, 27, 245, 163};
inline constexpr Box 메뉴이름{265, 29, 366, 111};
inline constexpr Box 메뉴구성{265, 129, 366, 56};
inline constexpr Box 메뉴설명{115, 229, 486, 106};
inline constexpr Box 메뉴가격{115, 354, 211, 61};
inline constexpr Box minus{462, 363, 39, 39};
inline constexpr Box SetNum{502, 363, 63, 40};
inline constexpr Box plus{566, 363, 39, 39};
inline constexpr Box ssp타이머{20, 436, 100, 45};
inline constexpr Box Total{245, 440, 205, 40};
inline constexpr Box cancel{58, 511, 248, 63};
inline constexpr Box add{338, 511, 247, 63};
inline constexpr Box cover0{5, 345, 380, 70};
inline constexpr Box cover1{135, 422, 505, 65};
// Beside the picker's top-left corner: 1080 x 960 layout, 1024 x 768 layout.
inline constexpr int offsetBX = 90, offsetBY = 200, offsetAX = 78, offsetAY = 80;
}  // namespace plain

// The item dialog with option groups (skin "0505.gif").
namespace options {
inline constexpr Box window{0, 0, 805, 748};
inline constexpr Box 메뉴사진{8, 27, 245, 163};
inline constexpr Box 메뉴이름{280, 24, 296, 71};
inline constexpr Box 메뉴가격{635, 40, 156, 51};
inline constexpr Box 메뉴설명{285, 100, 491, 91};
inline constexpr Box 메뉴구성{810, 40, 366, 56};
inline constexpr Box lbl선택갯수{444, 205, 29, 26};
inline constexpr Box picBack{57, 260, 689, 295};
inline constexpr int columnWidth = 230, columnHeight = 320, scrolledLeft = -690, rowStep = 40;
// In a column.
inline constexpr Box title{10, 10, 220, 25};
inline constexpr Box row0{20, 40, 126, 36};
inline constexpr Box tag0{145, 40, 81, 36};
inline constexpr int hLineX = 229, hLineTop = 10, hLineBottom = 290;
inline constexpr Box scrollLeft{0, 325, 60, 120};
inline constexpr Box scrollRight{748, 325, 55, 120};
inline constexpr Box ssp타이머{20, 585, 100, 45};
inline constexpr Box minus{242, 583, 39, 39};
inline constexpr Box SetNum{282, 583, 63, 40};
inline constexpr Box plus{346, 583, 39, 39};
inline constexpr Box Total{540, 590, 205, 40};
inline constexpr Box cancel{148, 661, 248, 63};
inline constexpr Box add{428, 660, 247, 63};
inline constexpr int offsetBX = 25, offsetBY = 120, offsetAX = 0, offsetAY = 10;
}  // namespace options

}  // namespace kiosk::item_layout
