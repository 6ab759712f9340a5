/*
 * Edits the cart text one line at a time for the cart list, and computes the list's stepper and
 * scrolling values. RewriteCartLine and RemoveCartLine split the whole cart, change one line and
 * join it back. On a bad index or an out-of-range amount they return nullopt instead of a changed
 * cart.
 */
#include "reception/cart_ops.h"

#include <limits>

#include "common/misc.h"
#include "reception/cart_format.h"

namespace kiosk {

std::optional<QString> RewriteCartLine(const QString& cart, int line, const QString& quantity,
                                       const QString& unitPrice, const QString& sep) {
  QStringList lines = CartLines(cart, sep);
  if (line < 0 || line >= lines.size()) return std::nullopt;
  QStringList parts = CartParts(lines[line], sep);
  const QStringList f = parts.isEmpty() ? QStringList() : CartFields(parts[0], sep);
  if (f.size() < 2) return std::nullopt;
  // Quantity "3" at unit price "4500" gives amount 13500. The 64-bit product is tested against the
  // 32-bit range before anything is written.
  const int64_t amount = int64_t(ToLong(quantity)) * int64_t(ToLong(unitPrice));
  if (amount > std::numeric_limits<int32_t>::max() || amount < std::numeric_limits<int32_t>::min())
    return std::nullopt;
  parts[0] = JoinCartFields(
      {f[카트열::ItemName], f[카트열::ItemUnits], quantity, unitPrice, QString::number(amount)}, sep);
  lines[line] = JoinCartParts(parts, sep);
  return JoinCartLines(lines, sep);
}

std::optional<QString> RemoveCartLine(const QString& cart, int line, const QString& sep) {
  QStringList lines = CartLines(cart, sep);
  if (line < 0 || line >= lines.size()) return std::nullopt;
  lines.removeAt(line);
  return JoinCartLines(lines, sep);
}

std::optional<int32_t> SteppedQuantity(const QString& caption, int step) {
  const int32_t q = ToLong(caption);
  // A minus on 1 and a plus on 99 give nullopt. A step of 0 counts as a plus.
  if (step < 0) {
    if (q < 2) return std::nullopt;
    return q - 1;
  }
  if (q > 98) return std::nullopt;
  return q + 1;
}

int ScrolledTop(int top, int direction, int listHeight, int viewportHeight) {
  if (direction != kScrollTowardFirst && direction != kScrollTowardLast) return top;
  // A list shorter than the viewport always sits at the top.
  if (listHeight < viewportHeight) return 0;
  int t = direction == kScrollTowardFirst ? top + kScrollPage : top - kScrollPage;
  // Top is 0 or negative. Example: from top -700, toward the first line gives -200. Toward the
  // last line gives -1200, which for a list 1500 high in a 600 viewport is held at 600 - 1500 =
  // -900.
  if (t >= 0) return 0;
  if (listHeight + t < viewportHeight) t = viewportHeight - listHeight;
  return t;
}

int ReleaseDirection(int top, double y, int viewportHeight) {
  return top + y < viewportHeight / 2.0 ? kScrollTowardFirst : kScrollTowardLast;
}

}  // namespace kiosk
