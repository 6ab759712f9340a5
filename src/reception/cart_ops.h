#pragma once
#include <QString>
#include <cstdint>
#include <optional>

namespace kiosk {

// Line `line` with its item part rewritten from its row: name and units kept,
// the row's quantity and unit price, their product as amount; the option parts
// and every other line unchanged. nullopt (cart untouched) for a row without
// a line, an item part of fewer than two fields or an amount out of the
// signed 32-bit range.
std::optional<QString> RewriteCartLine(const QString& cart, int line, const QString& quantity,
                                       const QString& unitPrice, const QString& sep);

// The cart without line `line`; nullopt for a row without a line.
std::optional<QString> RemoveCartLine(const QString& cart, int line, const QString& sep);

// The quantity after one "-" (step -1) or "+" (step +1) on a row showing
// `caption`; nullopt where the step would leave 1 to 99.
std::optional<int32_t> SteppedQuantity(const QString& caption, int step);

// Moving the list by one page.
inline constexpr int kScrollPage = 500;
inline constexpr int kScrollTowardFirst = 0;
inline constexpr int kScrollTowardLast = 1;

// The list's new Top after scrolling in `direction` from `top`, for a list
// `listHeight` high in a viewport `viewportHeight` high.
int ScrolledTop(int top, int direction, int listHeight, int viewportHeight);

// The direction a release at `y` (list pixels) scrolls: the upper half of the
// viewport toward the first line, the middle and below toward the last.
int ReleaseDirection(int top, double y, int viewportHeight);

}  // namespace kiosk
