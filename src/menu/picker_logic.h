#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "reception/cart_format.h"
#include "reception/cart_ops.h"
#include "reception/order_list.h"  // GroupedNumber

namespace kiosk {

// A tile's price: a number grouped and followed by "원"; any other text as it
// is, followed by "원".
QString TilePriceText(const QString& price);

// The page of five tabs for a category: tabs show categories first..last
// (last < first when there are none); current is the category's index, -1
// when it is not in the list.
struct TabPage {
  int first = 0;
  int last = -1;
  int current = -1;
};
inline constexpr int kTabsPerPage = 5;
TabPage TabPageFor(const QStringList& categories, const QString& category, int direction);

// The page of tiles: entries first..last of the display table are shown,
// label is "" for a single page; page is moved by direction with wrap-around.
struct TilePage {
  bool found = false;  // the category has entries
  int first = 0, last = -1;
  int pages = 0;
  QString label;
};
TilePage TilePageFor(const QStringList& displayTable, const QString& category, int32_t& page, int direction,
                     int tilesPerPage);

// The cart list's top after a scroll by step (+ toward the first line).
int CartScrollTop(int listHeight, int viewportHeight, int top, int step);

// The countdown: deadline and remaining time in the wrapping 32-bit tick
// counter (modulo 2^32, so a wrap in between changes nothing).
int32_t DeadlineAfter(int32_t now, int32_t ms);
int32_t Remaining(int32_t deadline, int32_t now);
// "30초" .. "1초" for what is left; empty when the time is up.
QString CountdownText(int32_t remaining);

// One drawn row of the cart list.
struct CartRow {
  bool shown = false;  // the item part was read
  QString serial, name, price, quantity, unitPrice, options;
  bool hasOptions = false;
};
struct CartView {
  std::vector<CartRow> rows;  // one per line, empty lines included
  int64_t total = 0;
};
CartView ReadCartView(const QString& cart);

// Tops of the name and price labels inside a row.
struct RowTops {
  int name, price;
};
RowTops NamePriceTops(bool hasOptions, bool wideName);

// The cart's lines are written and read through reception/cart_format.h
// (AppendCartLine) and rewritten through reception/cart_ops.h
// (RewriteCartLine, RemoveCartLine), as on the main window.

// A menu picture's file name (code + ".png"), or "" when the code sent by
// the service could reach outside the picture folder or name no plain file.
QString MenuPictureName(const QString& code);

}  // namespace kiosk
