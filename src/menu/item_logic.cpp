/*
 * Holds the item dialogs' arithmetic and text building. It steps the quantity, splits a stored
 * option-group record into its title, minimum and choices, packs a menu row's group columns to the
 * left, and formats titles and price tags. BuildItemLine then turns the laid-out columns into the
 * cart line and its amount.
 */
#include "menu/item_logic.h"

#include "common/misc.h"
#include "reception/cart_format.h"
#include "reception/order_list.h"

namespace kiosk {

int32_t ItemQuantityStep(int32_t current, int32_t minimum, int k) {
  // Widened to 64 bits so that adding 1 to a 32-bit current cannot overflow. With current 1,
  // minimum 1 and k 0, n is 0, so 1 comes back.
  const int64_t n = int64_t(current) + (k == 0 ? -1 : 1);
  if (n >= minimum && n <= kMaxQuantity) return int32_t(n);
  return current;
}

std::optional<OptionGroup> ParseOptionGroup(const QString& record) {
  if (record.isEmpty()) return std::nullopt;
  const QStringList f = record.split(QString::fromUtf16(kCartSep));
  if (f.size() < 5) return std::nullopt;
  OptionGroup g;
  g.title = f[옵션필드::field];
  g.minText = f[옵션필드::mincount];
  g.oneOf = g.minText == QStringLiteral("1");
  // Names and prices come in pairs from the first name field on.
  for (qsizetype i = 옵션필드::firstName; i < f.size(); i += 2)
    g.choices.push_back({f[i], i + 1 < f.size() ? f[i + 1] : QString()});
  return g;
}

std::array<QString, kOptionColumns> PackedGroups(const MenuRow& row) {
  std::array<QString, kOptionColumns> out;
  size_t next = 0;
  // Only add1 and add4 set gives out[0] = add1, out[1] = add4, with the rest empty.
  for (int c = 메뉴열::add1; c <= 메뉴열::add5; ++c)
    if (!row[size_t(c)].isEmpty()) out[next++] = row[size_t(c)];
  return out;
}

int NonEmptyCount(const std::array<QString, kOptionColumns>& groups) {
  int n = 0;
  for (const QString& g : groups) n += g.isEmpty() ? 0 : 1;
  return n;
}

QString ColumnTitle(int g, const OptionGroup& group) {
  QString t = QString::number(g + 1) + QStringLiteral(") ") + group.title;
  // A minimum "1" or "0" leaves the bare numbered title.
  if (ToLong(group.minText) >= 2) t += QStringLiteral(" (최소: ") + group.minText + QStringLiteral("개 선택)");
  return t;
}

QString Grouped(int64_t value) { return GroupedNumber(value); }

QString PriceText(const QString& price) { return Grouped(ToLong(price)); }

QString PriceTagText(const QString& price) { return QStringLiteral("(+") + PriceText(price) + QStringLiteral(")"); }

ItemLine BuildItemLine(const QString& name, const QString& basePriceText, const QString& quantityText,
                       const std::vector<ColumnState>& columns) {
  ItemLine out;
  CartItem item;
  item.name = name;
  item.quantity = ToLong(quantityText);
  item.unitPrice = ToLong(basePriceText);
  for (const ColumnState& c : columns) {
    CartOptionGroup part{c.title, {}};
    for (const ColumnRow& r : c.rows) {
      if (!r.on) continue;
      const int64_t p = r.price;
      item.unitPrice += p;
      part.choices.push_back({r.text, p});
      // A one-of column counts only its first selected row.
      if (c.oneOf) break;
    }
    // Only check columns test the minimum. minText "2" with one checked row clears minOK.
    if (!c.oneOf && int64_t(part.choices.size()) < ToLong(c.minText)) out.minOK = false;
    if (!part.choices.empty()) item.groups.push_back(std::move(part));
  }
  out.line = CartLineText(item);  // raises when a number leaves 32 bits
  // Quantity 2 with base 5000 and one 500 option gives a unit price of 5500 and an amount of
  // 11000.
  out.amount = int64_t(item.quantity) * item.unitPrice;
  return out;
}

}  // namespace kiosk
