/*
 * Holds the two fixed picker geometries, each built once on first use as a function static and
 * returned by reference. PickerLayoutFor picks one by the wide flag.
 */
#include "menu/picker_layout.h"

namespace kiosk {

namespace {
// Right and bottom are exclusive: Edges(800, 95, 1025, 680) covers x 800..1024 and y 95..679, a
// rectangle 225 wide and 585 high.
QRect Edges(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }
}  // namespace

const PickerLayout& NarrowPickerLayout() {
  // Values follow PickerLayout's field order; the narrow window has 20 tiles in 4 rows and an
  // empty dumpSpot.
  static const PickerLayout l{
      false, 1024, 768, 피커그림::배경, 20, 4, QPoint(21, 105), 144, 153, 144, 165, 156, 20, 140,
      QRect(815, 153, 189, 415), Edges(800, 95, 1025, 680), QRect(875, 630, 150, 50),
      {QRect(90, 0, 54, 94), QRect(960, 0, 64, 94), QRect(735, 141, 60, 136), QRect(735, 581, 60, 136),
       QRect(800, 575, 111, 46), QRect(913, 575, 111, 46), QRect(0, 0, 86, 94), QRect(830, 700, 161, 54)},
      QRect(734, 530, 60, 41), QPoint(754, 472), {372, 424, 472},
      QRect(837, 641, 45, 31), QRect(880, 641, 140, 31), QRect(730, 697, 75, 45), 420, QRect()};
  return l;
}

const PickerLayout& WidePickerLayout() {
  // The wide window has 25 tiles in 5 rows and a 30 x 30 dumpSpot at (0, 95).
  static const PickerLayout l{
      true, 1080, 960, 피커그림::배경B, 25, 5, QPoint(31, 115), 149, 156, 150, 175, 167, 25, 150,
      QRect(871, 164, 189, 595), Edges(856, 106, 1081, 872), QRect(930, 820, 150, 50),
      {QRect(90, 0, 54, 94), QRect(1023, 0, 64, 94), QRect(785, 221, 60, 136), QRect(785, 661, 60, 136),
       QRect(855, 770, 111, 46), QRect(968, 770, 111, 46), QRect(0, 0, 86, 94), QRect(885, 890, 161, 54)},
      QRect(784, 610, 60, 41), QPoint(804, 552), {452, 504, 552},
      QRect(892, 831, 45, 31), QRect(935, 831, 140, 31), QRect(775, 892, 75, 45), 600, QRect(0, 95, 30, 30)};
  return l;
}

const PickerLayout& PickerLayoutFor(bool wide) { return wide ? WidePickerLayout() : NarrowPickerLayout(); }

}  // namespace kiosk
